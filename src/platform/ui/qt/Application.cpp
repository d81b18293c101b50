// The application object over Qt Widgets.
#include "platform/ui/Application.h"

#include "platform/ui/Dispatch.h"
#include "platform/ui/Form.h"
#include "platform/ui/Loop.h"
#include "platform/ui/qt/Display.h"
#include "platform/ui/qt/EndSignals.h"
#include "platform/ui/qt/Native.h"

#include <QFile>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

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

Application::Application(int &argc, char **argv) : native_(std::make_unique<Native>()) {
  title_ =
      TitleFromProgramPath(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()).toStdString();
  Native &n = *native_;
  // Without a display the clock must still tick and start programs, so Qt
  // draws into memory: asked for on Qt's command line, never through the
  // environment that every started program would inherit.
  static char platformOption[] = "-platform";
  TrialConnection trial; // closed once Qt's own connection is made
  n.platform = HeadlessPlatform(trial);
  n.argv.assign(argv, argv + argc);
  if (!n.platform.isEmpty()) {
    n.argv.push_back(platformOption);
    n.argv.push_back(n.platform.data());
  }
  n.argc = static_cast<int>(n.argv.size());
  n.argv.push_back(nullptr);
  n.qapp = new QApplication(n.argc, n.argv.data());
  instance = this;
  EndOnSignals();
  QObject::connect(n.qapp, &QGuiApplication::commitDataRequest, n.qapp,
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
  LoadJapaneseQtTexts(n.qapp);
  MapJapaneseFonts();
  const QString icon = ResourcePath("MAINICON");
  if (QFile::exists(icon))
    QApplication::setWindowIcon(QIcon(XpmPicture(icon)));
}

Application::~Application() {
  DestroyForms();
  delete native_->qapp;
  instance = nullptr;
}

Application &Application::Instance() {
  Q_ASSERT(instance != nullptr);
  return *instance;
}

void Application::ShowError(const std::string &message) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_),
                  QString::fromStdString(message) + QLatin1Char('.'), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

void Application::RunMessageLoop() {
  QApplication::exec();
}

// Qt's exit ends the loop running now and every one started later.
void Application::EndLoops() {
  QCoreApplication::exit(0);
}

void Application::EndMessageLoop() {
  QCoreApplication::exit(0);
}

void PostToLoop(std::function<void()> work) {
  // Qt does not run a timer's slot again while it is still running: what a
  // handler posts comes from the loop, once the handler has returned.
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
}

} // namespace platform::ui
