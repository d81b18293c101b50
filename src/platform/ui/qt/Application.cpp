#include "platform/ui/Application.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Display.h"
#include "platform/ui/EndSignals.h"
#include "platform/ui/Form.h"
#include "platform/ui/Internal.h"
#include "platform/ui/LateControls.h"

#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <exception>

namespace platform::ui {

namespace {

Application *instance = nullptr;

// The windows ask for the Japanese fonts of their design by name; these are
// the installed fonts of the same kind. The proportional names map to the
// IPA fonts with half-width digits too: the IPA proportional fonts draw
// digits a quarter wider, and the fields and the clock were sized for dates
// and times in half-width digits.
void MapJapaneseFonts() {
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAGothic"));
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
}

// Qt's own texts (message-box buttons, the file dialog) in Japanese, like
// every other text of the program.
void LoadJapaneseQtTexts(QApplication *app) {
  auto *translator = new QTranslator(app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

} // namespace

QString TitleFromProgramPath(const QString &programPath) {
  QString name = programPath.section(QLatin1Char('/'), -1);
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    name.truncate(dot);
  if (name.isEmpty())
    return name;
  return name.left(1).toUpper() + name.mid(1).toLower();
}

Application::Application(int &argc, char **argv) {
  title_ = TitleFromProgramPath(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString());
  // Without a display the clock must still tick and start programs, so Qt
  // draws into memory: asked for on Qt's command line, never through the
  // environment that every started program would inherit.
  static char platformOption[] = "-platform";
  TrialConnection trial; // closed once Qt's own connection is made
  platform_ = HeadlessPlatform(trial);
  argv_.assign(argv, argv + argc);
  if (!platform_.isEmpty()) {
    argv_.push_back(platformOption);
    argv_.push_back(platform_.data());
  }
  argc_ = static_cast<int>(argv_.size());
  argv_.push_back(nullptr);
  qapp_ = new QApplication(argc_, argv_.data());
  instance = this;
  EndOnSignals();
  QObject::connect(qapp_, &QGuiApplication::commitDataRequest, qapp_,
                   [this](QSessionManager &manager) {
                     const bool mayAsk = manager.allowsInteraction();
                     if (!SessionEnding(mayAsk))
                       manager.cancel();
                     if (mayAsk)
                       manager.release();
                   });
  // The program ends when its main form closes, not when the last visible
  // window does: the hidden forms must not keep it alive, and a modal box
  // closing over a hidden main form must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  LoadJapaneseQtTexts(qapp_);
  MapJapaneseFonts();
  const QString icon = QStringLiteral(":/MAINICON.xpm");
  if (QFile::exists(icon))
    QApplication::setWindowIcon(QIcon(XpmPicture(icon)));
}

Application::~Application() {
  DestroyForms();
  delete qapp_;
  instance = nullptr;
}

Application &Application::Instance() {
  Q_ASSERT(instance != nullptr);
  return *instance;
}

void Application::ShowError(const std::string &message) {
  QMessageBox box(QMessageBox::Critical, title_, QString::fromStdString(message) + QLatin1Char('.'),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void Application::Adopt(Form *form) {
  forms_.emplace_back(form);
  if (mainForm_.isNull())
    mainForm_ = form;
}

int Application::Run() {
  if (mainForm_.isNull())
    return 0;
  mainForm_->show();
  // The main form's show handler may have closed it already, or an end
  // may have been asked for while its error box was open.
  if (!ending_ && !mainForm_.isNull() && mainForm_->isVisible()) {
    running_ = true;
    QApplication::exec();
    running_ = false;
  }
  DestroyForms();
  return 0;
}

void Application::End() {
  ending_ = true;
  if (!mainForm_.isNull())
    mainForm_->close();
  // Whatever the main form said, every loop returns, and so will any loop
  // started later: the modal boxes, the editor's and the message loop's.
  QCoreApplication::exit(0);
}

bool Application::SessionEnding(bool mayAsk) {
  bool allow = true;
  // Last made, first asked: a dialog is asked before the window it sits on.
  for (auto form = forms_.rbegin(); allow && form != forms_.rend(); ++form) {
    Form *shown = form->data();
    if (shown == nullptr || !shown->isVisible())
      continue;
    if (!Dispatch([shown, mayAsk, &allow] { shown->FormSessionEnd(mayAsk, allow); }))
      allow = false;
  }
  return allow;
}

void Application::DestroyForms() {
  // Last made, first gone: a later form may still refer to an earlier one.
  while (!forms_.empty()) {
    QPointer<Form> form = forms_.back();
    forms_.pop_back();
    delete form.data();
  }
}

void Application::DeferControlsUntilMainFormShown() {
  internal::DeferControlsUntilShown(mainForm_);
}

void internal::FormClosed(Form *form) {
  // Outside Run's loop there is nothing to end; telling Qt to exit then
  // would make every later modal loop return at once.
  if (instance != nullptr && instance->running_ && form == instance->mainForm_)
    QCoreApplication::exit(0);
}

namespace {

// Runs a handler and hands the message of an error that ends it to report.
bool RunHandler(const std::function<void()> &handler,
                const std::function<void(const std::string &)> &report) {
  if (!handler)
    return true;
  try {
    handler();
    return true;
  } catch (const std::exception &e) {
    report(e.what());
    return false;
  }
}

} // namespace

bool Dispatch(const std::function<void()> &handler) {
  return RunHandler(handler,
                    [](const std::string &message) { Application::Instance().ShowError(message); });
}

bool DispatchDeferred(const std::function<void()> &handler) {
  return RunHandler(handler, [](const std::string &message) {
    // Qt does not run a timer's slot again while it is still running, so a
    // box shown from inside the slot would hold that timer still.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [message] { Application::Instance().ShowError(message); });
  });
}

} // namespace platform::ui
