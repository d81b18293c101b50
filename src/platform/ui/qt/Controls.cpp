#include "platform/ui/Controls.h"

#include "platform/sys/error.h"
#include "platform/sys/filename.h"
#include "platform/ui/Application.h"
#include "platform/ui/LateControls.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace platform::ui {

namespace {

QString Decoded(const Bytes &bytes) {
  return QString::fromStdString(Cp932ToUtf8(bytes));
}

// Qt's own UTF-8 encoder turns a lone surrogate into "?", which CP932 would
// then hold happily; such a text is refused here before it gets that far.
std::optional<Bytes> Encoded(const QString &text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else if (text[i].isSurrogate())
      return std::nullopt;
  }
  return Utf8ToCp932(text.toStdString());
}

// A name between an entry and the file dialog crosses the system's spelling
// of it, by the same rule as the launcher's (filename.h); Qt's own form of a
// path is QFile's.
QString SystemPathShown(const Bytes &entryName) {
  return QFile::decodeName(QByteArray::fromStdString(Cp932ToSystemPath(entryName)));
}

std::optional<Bytes> EntryName(const QString &path) {
  if (!Encoded(path))
    return std::nullopt; // holds what no CP932 name can, whatever the locale
  return SystemPathToCp932(QFile::encodeName(path).toStdString());
}

// The characters of text that CP932 cannot hold, each once, in text order.
QString Unrepresentable(const QString &text) {
  QString found;
  for (qsizetype i = 0; i < text.size(); ++i) {
    qsizetype n = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      n = 2;
    // A half of a pair that lost its other half can only be named as such.
    const QString character =
        n == 1 && text[i].isSurrogate() ? QString(QChar::ReplacementCharacter) : text.mid(i, n);
    if (!Encoded(character) && !found.contains(character))
      found += character;
    i += n - 1;
  }
  return found;
}

std::string UnrepresentableMessage(const QString &text) {
  return "「" + Unrepresentable(text).toStdString() +
         "」はこのファイルの文字コード (シフトJIS) で表せません";
}

[[noreturn]] void RaiseListIndex() {
  throw Error("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
}

// A date field shows its empty places as "_"; its text holds spaces there.
QString MaskShown(const Bytes &text) {
  QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QLatin1Char(' '), QLatin1Char('_'));
  return shown;
}

bool IsDatePlace(int i) {
  return i != 2 && i != 5;
}
bool IsDatePlaceChar(char c) {
  return c == ' ' || (c >= '0' && c <= '9');
}

// The next digit place at or after i (8 when there is none).
int NextDatePlace(int i) {
  while (i < 8 && !IsDatePlace(i))
    ++i;
  return i;
}

// A question with buttons labelled as given; returns the index of the one
// pressed, or escape when the box was closed otherwise.
int Ask(QWidget *parent, QMessageBox::Icon icon, const QString &text,
        const QList<std::pair<QString, QMessageBox::ButtonRole>> &buttons, int defaultButton,
        int escape) {
  QMessageBox box(icon, Application::Instance().Title(), text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QList<QPushButton *> made;
  for (const auto &[caption, role] : buttons)
    made.append(box.addButton(caption, role));
  box.setDefaultButton(made.at(defaultButton));
  box.setEscapeButton(made.at(escape));
  box.exec();
  const qsizetype index = made.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
  return index < 0 ? escape : static_cast<int>(index);
}

// One choice of the file dialog's filter box: the description is shown as it
// stands; the patterns, hidden, are what filters. "*.*" means every file,
// also one without a full stop in its name. A choice naming "*.exe" lists
// the programs: on this system those are the files the user may run, with
// or without an extension, as well as the files its patterns name.
struct FileChoice {
  QString description;
  QStringList patterns;
  bool programs = false;

  // The filter Qt's own folder model applies; a program choice lets every
  // file through and ProgramFilter below decides.
  QString NameFilter() const {
    const QString shown = programs ? QStringLiteral("*") : patterns.join(QLatin1Char(' '));
    return description + QStringLiteral(" (") + shown + QLatin1Char(')');
  }
};

// "desc|pattern|desc|pattern" -> the dialog's choices.
std::vector<FileChoice> FileChoices(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  std::vector<FileChoice> choices;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    FileChoice choice{parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)};
    for (QString &pattern : choice.patterns) {
      pattern = pattern.trimmed();
      if (pattern == QStringLiteral("*.*"))
        pattern = QStringLiteral("*");
      if (pattern.compare(QStringLiteral("*.exe"), Qt::CaseInsensitive) == 0)
        choice.programs = true;
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

// Hides, under a program choice, the files the user may not run and whose
// names its patterns do not match. Folders always show, to walk through.
class ProgramFilter : public QSortFilterProxyModel {
public:
  ProgramFilter(std::vector<FileChoice> choices, QComboBox *chosen, QObject *parent)
      : QSortFilterProxyModel(parent), choices_(std::move(choices)), chosen_(chosen) {}

  void Refilter() { invalidateFilter(); }

protected:
  bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
    const int index = chosen_ ? chosen_->currentIndex() : -1;
    if (index < 0 || index >= static_cast<int>(choices_.size()) || !choices_[index].programs)
      return true;
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (files == nullptr)
      return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    return info.isDir() || info.isExecutable() ||
           QDir::match(choices_[index].patterns, info.fileName());
  }

private:
  std::vector<FileChoice> choices_;
  QPointer<QComboBox> chosen_;
};

// Qt's own file dialog (it works without a desktop and leaves the current
// directory alone), asking before it hands back a file that does not exist.
// A typed name that exists is taken as it stands; only a name that does not
// exist and has no extension gets the default one.
class OpenDialog : public QFileDialog {
public:
  OpenDialog(QWidget *parent, const QString &defaultSuffix)
      : QFileDialog(parent), defaultSuffix_(defaultSuffix) {}

  QString Chosen() const {
    const QStringList files = selectedFiles();
    if (files.isEmpty())
      return {};
    QString name = files.first();
    const QFileInfo info(name);
    if (!defaultSuffix_.isEmpty() && !info.exists() && !info.fileName().contains(QLatin1Char('.')))
      name += QLatin1Char('.') + defaultSuffix_;
    return name;
  }

  void accept() override {
    const QString chosen = Chosen();
    if (!chosen.isEmpty()) {
      const QFileInfo info(chosen);
      if (!info.exists()) {
        const QString text = QStringLiteral("%1\nこのファイルは存在しません。\n作成しますか?")
                                 .arg(QDir::toNativeSeparators(info.absoluteFilePath()));
        if (Ask(this, QMessageBox::Warning, text,
                {{QStringLiteral("はい"), QMessageBox::YesRole},
                 {QStringLiteral("いいえ"), QMessageBox::NoRole}},
                0, 1) != 0)
          return;
      }
    }
    QFileDialog::accept();
  }

private:
  QString defaultSuffix_;
};

// The size, type and date columns as wide as what they show, and the dialog
// wide enough for them beside a name of some thirty characters.
void FitColumns(QFileDialog &dialog) {
  auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
  if (view == nullptr)
    return;
  QHeaderView *header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  const QFontMetrics metrics = view->fontMetrics();
  const QString sample[] = {
      QStringLiteral("1023.99 KiB"), QStringLiteral("Executable File"),
      QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)};
  int wanted = metrics.horizontalAdvance(QLatin1Char('M')) * 30;
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    if (!header->isSectionHidden(column))
      wanted += std::max(header->sectionSizeHint(column),
                         metrics.horizontalAdvance(sample[std::min(column, 3) - 1]) +
                             4 * metrics.averageCharWidth());
  }
  wanted += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * view->frameWidth();
  dialog.layout()->activate();
  const int around = dialog.width() - view->width();
  dialog.resize(std::max(dialog.width(), around + wanted), dialog.height());
}

} // namespace

QFont MakeFont(const QString &family, int charHeight) {
  QFont font(family);
  font.setPixelSize(charHeight);
  return font;
}

void Place(QWidget *w, const char *name, int x, int y, int width, int height) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(x, y, width, height);
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, int x, int y,
                  const std::optional<QFont> &font) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  if (font)
    label->setFont(*font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  label->move(x, y);
  // Not sized here: Qt gives a child that was never resized the size of its
  // contents when it is first shown. So a form made hidden at start-up and
  // never shown neither shapes its labels' texts nor loads their fonts.
  return label;
}

QPixmap XpmPicture(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // An XPM file is C source; the picture is its quoted strings, in order.
  QList<QByteArray> rows;
  for (const QByteArray &line : file.readAll().split('\n')) {
    const qsizetype open = line.indexOf('"');
    const qsizetype close = line.lastIndexOf('"');
    if (open >= 0 && close > open)
      rows.append(line.mid(open + 1, close - open - 1));
  }
  // Qt reads as many rows as the first one announces ("width height
  // colours characters-per-pixel"), whatever there are.
  const QList<QByteArray> header =
      rows.isEmpty() ? QList<QByteArray>() : rows.first().simplified().split(' ');
  bool heightOk = false, coloursOk = false;
  const int height = header.size() >= 4 ? header[1].toInt(&heightOk) : 0;
  const int colours = header.size() >= 4 ? header[2].toInt(&coloursOk) : 0;
  if (!heightOk || !coloursOk || height < 0 || colours < 0 || rows.size() < 1 + colours + height)
    return {};
  std::vector<const char *> xpm;
  for (const QByteArray &row : rows)
    xpm.push_back(row.constData());
  return QPixmap(xpm.data());
}

// ---- Panel

Panel::Panel(QWidget *parent, Bevel bevel) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
  switch (bevel) {
  case Bevel::None:
    setFrameStyle(QFrame::NoFrame);
    break;
  case Bevel::Raised:
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    break;
  case Bevel::RaisedLowered:
    // A raised box drawn as a ridge: light outside then dark, just as a
    // raised outer bevel around a lowered inner one.
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setLineWidth(1);
    setMidLineWidth(0);
    break;
  }
}

void Panel::SetCaption(const Bytes &caption) {
  if (caption == caption_)
    return;
  caption_ = caption;
  if (shown_)
    FitCaption();
  setText(Decoded(caption));
}

void Panel::FitCaption() {
  // A caption a little wider than the panel is drawn narrower rather than
  // cut off at both ends; its height stays as designed.
  QFont narrowed = font();
  narrowed.setStretch(QFont::AnyStretch);
  const int room = contentsRect().width() - 2;
  const int needed = QFontMetrics(narrowed).horizontalAdvance(Decoded(caption_));
  if (room > 0 && needed > room)
    narrowed.setStretch(std::max(50, 100 * room / needed));
  setFont(narrowed);
}

bool Panel::event(QEvent *event) {
  // Shown with the font its form gave it by then, before it is drawn.
  if (event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    FitCaption();
  }
  return QLabel::event(event);
}

void Panel::mouseDoubleClickEvent(QMouseEvent *event) {
  QLabel::mouseDoubleClickEvent(event);
  Dispatch(OnDblClick);
}

// ---- Button

Button::Button(QWidget *parent, const QString &caption) : QPushButton(caption, parent) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { Dispatch(OnClick); });
}

// ---- Timer

namespace {

// Two beat timers this close are due on the same beat: the later one runs
// in the earlier one's wake-up.
constexpr int kJoinMs = 5;

// Every timer on a beat, in the order they went on it.
std::vector<Timer *> &BeatTimers() {
  static std::vector<Timer *> timers;
  return timers;
}

} // namespace

Timer::Timer(QObject *parent, int intervalMs) : QTimer(parent), period_(intervalMs) {
  setTimerType(Qt::PreciseTimer);
  setInterval(intervalMs);
  connect(this, &QTimer::timeout, this, [this] { Expire(); });
  start();
}

Timer::~Timer() {
  std::erase(BeatTimers(), this);
}

void Timer::FollowBeat(std::function<int()> nextDelay) {
  nextDelay_ = std::move(nextDelay);
  if (std::find(BeatTimers().begin(), BeatTimers().end(), this) == BeatTimers().end())
    BeatTimers().push_back(this);
  if (isActive())
    start(nextDelay_());
}

void Timer::Expire() {
  // A handler may reach any form's controls: none may still be waiting.
  internal::MakeDeferredControls();
  if (!nextDelay_) {
    DispatchDeferred(OnTimer);
    return;
  }
  std::vector<QPointer<Timer>> joined;
  for (Timer *other : BeatTimers())
    if (other != this && other->isActive() && other->remainingTime() <= kJoinMs)
      joined.emplace_back(other);
  RunOnBeat();
  for (const QPointer<Timer> &other : joined)
    if (other && other->isActive())
      other->RunOnBeat();
}

void Timer::RunOnBeat() {
  // Armed before the handler, so that a handler that stops the timer
  // leaves it stopped, and again after it, from the moment its work ended:
  // a tick that came late or took long is not made up.
  QPointer<Timer> self(this);
  start(nextDelay_());
  DispatchDeferred(OnTimer);
  if (self && isActive())
    start(nextDelay_());
}

// ---- Edit

Edit::Edit(QWidget *parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this](const QString &shown) { UserEdited(shown); });
}

void Edit::SetText(const Bytes &text) {
  if (text == text_)
    return;
  text_ = text;
  Show(text_);
  Dispatch(OnChange);
}

void Edit::Show(const Bytes &text) {
  const QString shown = Decoded(text);
  if (QLineEdit::text() != shown)
    setText(shown);
}

void Edit::UserEdited(const QString &shown) {
  const QString before = Decoded(text_);
  QString now = shown;
  int cursor = cursorPosition();

  // Only what the user adds counts against the limit: a longer text set by
  // the program stays, and may be shortened.
  if (now.size() > maxChars_ && now.size() > before.size()) {
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < now.size() && before[prefix] == now[prefix])
      ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < now.size() - prefix &&
           before[before.size() - 1 - suffix] == now[now.size() - 1 - suffix])
      ++suffix;
    const qsizetype inserted = now.size() - prefix - suffix;
    const qsizetype keep = std::max<qsizetype>(0, maxChars_ - (now.size() - inserted));
    if (keep < inserted) {
      now = now.left(prefix) + now.mid(prefix, keep) + now.right(suffix);
      cursor = static_cast<int>(prefix + keep);
    }
  }

  const std::optional<Bytes> bytes = Encoded(now);
  if (!bytes) {
    const int back = cursor - static_cast<int>(shown.size() - before.size());
    setText(before);
    setCursorPosition(std::clamp(back, 0, static_cast<int>(before.size())));
    Application::Instance().ShowError(UnrepresentableMessage(now));
    return;
  }
  if (now != shown) {
    setText(now);
    setCursorPosition(cursor);
  }
  if (*bytes == text_)
    return;
  text_ = *bytes;
  Dispatch(OnChange);
}

// ---- MaskEdit

Bytes FitDateMask(const Bytes &text) {
  Bytes fitted = "  /  /  ";
  size_t start = 0;
  for (int group = 0; group < 3 && start <= text.size(); ++group) {
    size_t end = text.find('/', start);
    if (end == Bytes::npos)
      end = text.size();
    const Bytes part = text.substr(start, end - start);
    // The rightmost two characters; a short group leaves its front places empty.
    for (int k = 0; k < 2; ++k) {
      const long from = static_cast<long>(part.size()) - 2 + k;
      const char c = from >= 0 ? part[static_cast<size_t>(from)] : ' ';
      fitted[static_cast<size_t>(group * 3 + k)] = IsDatePlaceChar(c) ? c : ' ';
    }
    start = end + 1;
  }
  return fitted;
}

MaskEdit::MaskEdit(QWidget *parent) : Edit(parent) {
  text_ = FitDateMask(Bytes());
  setText(MaskShown(text_));
  setCursorPosition(0);
  // Every change goes through the digit places below; paths that would hand
  // the field free text (drops, the context menu, input methods) stay shut.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void MaskEdit::SetText(const Bytes &text) {
  const Bytes fitted = FitDateMask(text);
  if (fitted == text_)
    return;
  text_ = fitted;
  const int cursor = cursorPosition();
  setText(MaskShown(text_));
  setCursorPosition(cursor);
  Dispatch(OnChange);
}

void MaskEdit::keyPressEvent(QKeyEvent *event) {
  Bytes text = text_;
  int cursor = cursorPosition();

  const auto clearSelected = [&]() {
    if (!hasSelectedText())
      return false;
    const int start = selectionStart();
    const int end = std::min(8, start + static_cast<int>(selectedText().size()));
    for (int i = start; i < end; ++i)
      if (IsDatePlace(i))
        text[static_cast<size_t>(i)] = ' ';
    cursor = start;
    return true;
  };
  const auto put = [&](char c) {
    const int place = NextDatePlace(cursor);
    if (place >= 8)
      return false;
    text[static_cast<size_t>(place)] = c;
    cursor = NextDatePlace(place + 1);
    return true;
  };
  const auto commit = [&]() {
    event->accept();
    if (text == text_) {
      deselect();
      setCursorPosition(cursor);
      return;
    }
    text_ = text;
    setText(MaskShown(text_));
    setCursorPosition(cursor);
    Dispatch(OnChange);
  };

  if (event->matches(QKeySequence::Paste)) {
    const QString pasted = QGuiApplication::clipboard()->text().trimmed();
    if (pasted.contains(QLatin1Char('/'))) {
      // A whole date: it replaces the field, fitted group by group.
      Bytes plain;
      for (const QChar ch : pasted)
        plain += ch.unicode() < 0x80 ? static_cast<char>(ch.unicode()) : ' ';
      text = FitDateMask(plain);
      cursor = 8;
    } else {
      clearSelected();
      for (const QChar ch : pasted) {
        const char c = ch.unicode() < 0x80 ? static_cast<char>(ch.unicode()) : 'x';
        if (IsDatePlaceChar(c) && !put(c))
          break;
      }
    }
    commit();
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    if (hasSelectedText()) {
      copy();
      clearSelected();
    }
    commit();
    return;
  }
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
    event->accept();
    return;
  }

  switch (event->key()) {
  case Qt::Key_Backspace:
    if (!clearSelected()) {
      int place = cursor - 1;
      while (place >= 0 && !IsDatePlace(place))
        --place;
      if (place >= 0) {
        text[static_cast<size_t>(place)] = ' ';
        cursor = place;
      }
    }
    commit();
    return;
  case Qt::Key_Delete:
    if (!clearSelected()) {
      const int place = NextDatePlace(cursor);
      if (place < 8) {
        text[static_cast<size_t>(place)] = ' ';
        cursor = place;
      }
    }
    commit();
    return;
  default:
    break;
  }

  const QString typed = event->text();
  const bool command =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (!command && typed.size() == 1 && typed[0].isPrint()) {
    const char c = typed[0].unicode() < 0x80 ? static_cast<char>(typed[0].unicode()) : 'x';
    if (IsDatePlaceChar(c)) {
      clearSelected();
      put(c);
      commit();
    } else {
      // Anything but a digit has no place in a date field.
      event->accept();
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void MaskEdit::UserEdited(const QString &shown) {
  // Edits that reach here did not come through the keys above (a shortcut
  // that deletes a word, say): taken only when they leave a proper date text.
  QString candidate = shown;
  candidate.replace(QLatin1Char('_'), QLatin1Char(' '));
  bool proper = candidate.size() == 8;
  for (int i = 0; proper && i < 8; ++i) {
    const char c = candidate[i].unicode() < 0x80 ? static_cast<char>(candidate[i].unicode()) : 'x';
    proper = IsDatePlace(i) ? IsDatePlaceChar(c) : c == '/';
  }
  const int cursor = std::min(cursorPosition(), 8);
  if (!proper) {
    setText(MaskShown(text_));
    setCursorPosition(cursor);
    return;
  }
  const Bytes text = candidate.toLatin1().toStdString();
  setText(MaskShown(text));
  setCursorPosition(cursor);
  if (text == text_)
    return;
  text_ = text;
  Dispatch(OnChange);
}

// ---- ComboBox

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  // Qt would complete the typed text inline; the field takes what is typed.
  setCompleter(nullptr);

  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(items_.size()))
      return;
    if (index == index_ && text_ == items_[static_cast<size_t>(index)])
      return;
    index_ = index;
    text_ = items_[static_cast<size_t>(index)];
    Dispatch(OnChange);
  });

  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &shown) {
    const std::optional<Bytes> bytes = Encoded(shown);
    if (!bytes) {
      const QString before = Decoded(text_);
      const int back =
          lineEdit()->cursorPosition() - static_cast<int>(shown.size() - before.size());
      lineEdit()->setText(before);
      lineEdit()->setCursorPosition(std::clamp(back, 0, static_cast<int>(before.size())));
      Application::Instance().ShowError(UnrepresentableMessage(shown));
      return;
    }
    if (*bytes == text_)
      return;
    text_ = *bytes;
    const auto item = std::find(items_.begin(), items_.end(), text_);
    if (item != items_.end()) {
      index_ = static_cast<int>(item - items_.begin());
      const QSignalBlocker blocker(this);
      const int cursor = lineEdit()->cursorPosition();
      setCurrentIndex(index_);
      if (lineEdit()->text() != shown)
        lineEdit()->setText(shown);
      lineEdit()->setCursorPosition(cursor);
    }
    Dispatch(OnChange);
  });
}

void ComboBox::SetItems(const std::vector<Bytes> &items) {
  items_ = items;
  index_ = -1;
  if (shown_)
    ShowItems();
}

void ComboBox::ShowItems() {
  // Qt selects an item of its own while items are added: the selection and
  // the text are set again after them.
  const QSignalBlocker blocker(this);
  clear();
  for (const Bytes &item : items_)
    addItem(Decoded(item));
  setCurrentIndex(index_);
  lineEdit()->setText(Decoded(text_));
}

bool ComboBox::event(QEvent *event) {
  if (event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    ShowItems();
  }
  return QComboBox::event(event);
}

void ComboBox::SetItemIndex(int index) {
  index_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  text_ = index_ >= 0 ? items_[static_cast<size_t>(index_)] : Bytes();
  if (!shown_)
    return;
  const QSignalBlocker blocker(this);
  setCurrentIndex(index_);
  ShowText();
}

void ComboBox::ShowText() {
  const QString shown = Decoded(text_);
  if (lineEdit()->text() != shown)
    lineEdit()->setText(shown);
}

Bytes ComboBox::ItemText(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size()))
    RaiseListIndex();
  return items_[static_cast<size_t>(index)];
}

void ComboBox::SetText(const Bytes &text) {
  text_ = text;
  if (shown_)
    ShowText();
}

// ---- ScrollBar

ScrollBar::ScrollBar(QWidget *parent, int min, int max) : QScrollBar(Qt::Vertical, parent) {
  setRange(min, max);
  setSingleStep(1);
  setPageStep(1);
  setValue(min);
  setFocusPolicy(Qt::TabFocus);
  // valueChanged comes only on a real move, from the user or SetPosition.
  connect(this, &QScrollBar::valueChanged, this, [this] { Dispatch(OnChange); });
}

void ScrollBar::paintEvent(QPaintEvent *event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus())
    return;
  QPainter painter(this);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void ScrollBar::SetPosition(int position) {
  setValue(std::clamp(position, minimum(), maximum()));
}

// ---- ListBox

namespace {

// Rows of the designed height, whatever the font's own line height: the
// list was laid out for 16-pixel rows, seventeen of them in view.
class RowHeight : public QStyledItemDelegate {
public:
  RowHeight(QObject *parent, int height) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
  }

private:
  int height_;
};

} // namespace

ListBox::ListBox(QWidget *parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setItemDelegate(new RowHeight(this, 16));
}

const Bytes &ListBox::Line(int index) const {
  if (index < 0 || index >= Count())
    RaiseListIndex();
  return lines_[static_cast<size_t>(index)];
}

int ListBox::ItemIndex() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::SetItemIndex(int index) {
  const QSignalBlocker blocker(this);
  if (index < 0 || index >= Count()) {
    setCurrentRow(-1);
    clearSelection();
    return;
  }
  setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

int ListBox::Add(const Bytes &line) {
  const int selected = ItemIndex();
  const auto place = std::lower_bound(lines_.begin(), lines_.end(), line);
  const int index = static_cast<int>(place - lines_.begin());
  lines_.insert(place, line);
  {
    const QSignalBlocker blocker(this);
    insertItem(index, Decoded(line));
  }
  // The selected line stays selected, one row further down when the new
  // line came before it.
  SetItemIndex(selected >= 0 && index <= selected ? selected + 1 : selected);
  return index;
}

void ListBox::Delete(int index) {
  if (index < 0 || index >= Count())
    RaiseListIndex();
  const int selected = ItemIndex();
  lines_.erase(lines_.begin() + index);
  {
    const QSignalBlocker blocker(this);
    delete takeItem(index);
  }
  // Deleting the selected line leaves none selected; any other keeps it.
  SetItemIndex(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

void ListBox::SetLines(std::vector<Bytes> lines) {
  std::stable_sort(lines.begin(), lines.end());
  lines_ = std::move(lines);
  const QSignalBlocker blocker(this);
  setUpdatesEnabled(false);
  clear();
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(lines_.size()));
  for (const Bytes &line : lines_)
    shown.append(Decoded(line));
  addItems(shown);
  setUpdatesEnabled(true);
  SetItemIndex(-1);
}

void ListBox::UserSelected(int before, bool clicked) {
  int now = ItemIndex();
  if (now < 0 && before >= 0) {
    // A Ctrl+click would leave no line selected; the list always keeps one
    // once the user has chosen.
    SetItemIndex(before);
    now = before;
  }
  if (now >= 0 && (clicked || now != before))
    Dispatch(OnClick);
}

void ListBox::mousePressEvent(QMouseEvent *event) {
  const int before = ItemIndex();
  const bool onRow = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
  QListWidget::mousePressEvent(event);
  UserSelected(before, onRow);
}

void ListBox::mouseMoveEvent(QMouseEvent *event) {
  const int before = ItemIndex();
  QListWidget::mouseMoveEvent(event);
  UserSelected(before, false);
}

void ListBox::mouseReleaseEvent(QMouseEvent *event) {
  const int before = ItemIndex();
  QListWidget::mouseReleaseEvent(event);
  UserSelected(before, false);
}

void ListBox::keyPressEvent(QKeyEvent *event) {
  const int before = ItemIndex();
  QListWidget::keyPressEvent(event);
  UserSelected(before, false);
}

// ---- Dialogs

std::optional<Bytes> OpenFileDialog(QWidget *parent, const QString &filter,
                                    const QString &defaultSuffix, const Bytes &lastName) {
  OpenDialog dialog(parent, defaultSuffix);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  std::vector<FileChoice> choices = FileChoices(filter);
  QStringList nameFilters;
  for (const FileChoice &choice : choices)
    nameFilters.append(choice.NameFilter());
  auto *programs = new ProgramFilter(
      std::move(choices), dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")), &dialog);
  dialog.setProxyModel(programs);
  QObject::connect(&dialog, &QFileDialog::filterSelected, programs, &ProgramFilter::Refilter);
  dialog.setNameFilters(nameFilters);
  FitColumns(dialog);
  if (!lastName.empty()) {
    const QFileInfo last(SystemPathShown(lastName));
    dialog.setDirectory(last.absolutePath());
    dialog.selectFile(last.fileName());
  }
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  const QString chosen = dialog.Chosen();
  if (chosen.isEmpty())
    return std::nullopt;
  const QString name = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
  const std::optional<Bytes> bytes = EntryName(name);
  if (!bytes)
    throw Error(UnrepresentableMessage(name));
  return bytes;
}

Answer AskYesNoCancel(QWidget *parent, const QString &text) {
  const int pressed = Ask(parent, QMessageBox::Question, text,
                          {{QStringLiteral("はい"), QMessageBox::YesRole},
                           {QStringLiteral("いいえ"), QMessageBox::NoRole},
                           {QStringLiteral("キャンセル"), QMessageBox::RejectRole}},
                          0, 2);
  return pressed == 0 ? Answer::Yes : pressed == 1 ? Answer::No : Answer::Cancel;
}

} // namespace platform::ui
