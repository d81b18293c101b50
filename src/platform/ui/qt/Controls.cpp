// The controls over Qt Widgets: each shows what the shared rules decided
// (../Controls.cpp) and reports what the user did.
#include "platform/ui/Controls.h"

#include "platform/ui/Text.h"
#include "platform/ui/qt/Native.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace platform::ui {

namespace {

QString Q(const std::u16string &text) {
  return QString::fromStdU16String(text);
}

QString Decoded(const Bytes &bytes) {
  return Q(Shown(bytes));
}

// Gives a control's widget its object name and its place.
void Place(QWidget *widget, const std::string &name, const Rect &bounds) {
  widget->setObjectName(QString::fromStdString(name));
  widget->setGeometry(bounds.x, bounds.y, bounds.width, bounds.height);
}

void MakeTextBlack(QWidget *widget) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::Text, Qt::black);
  widget->setPalette(pal);
}

// ---- the widgets behind the controls

class PanelWidget : public QLabel {
public:
  // QFrame's own Panel (a frame shape) would hide the control's name here.
  PanelWidget(platform::ui::Panel *owner, QWidget *parent) : QLabel(parent), owner_(owner) {}

  bool shown = false; // the caption is fitted from then on

  void FitCaption() {
    // A caption a little wider than the panel is drawn narrower rather than
    // cut off at both ends; its height stays as designed.
    QFont narrowed = font();
    narrowed.setStretch(QFont::AnyStretch);
    const int room = contentsRect().width() - 2;
    const int needed = QFontMetrics(narrowed).horizontalAdvance(Decoded(owner_->Caption()));
    if (room > 0 && needed > room)
      narrowed.setStretch(std::max(50, 100 * room / needed));
    setFont(narrowed);
  }

protected:
  bool event(QEvent *event) override {
    // Shown with the font its form gave it by then, before it is drawn.
    if (event->type() == QEvent::Show && !shown) {
      shown = true;
      FitCaption();
    }
    return QLabel::event(event);
  }
  void mouseDoubleClickEvent(QMouseEvent *event) override {
    QLabel::mouseDoubleClickEvent(event);
    owner_->UserDblClick();
  }

private:
  platform::ui::Panel *owner_;
};

class ButtonWidget : public QPushButton {
public:
  ButtonWidget(Button *owner, const QString &caption, QWidget *parent)
      : QPushButton(caption, parent), owner_(owner) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [owner] { owner->Click(); });
  }

protected:
  // Return and Enter press the focused button, as Space does.
  void keyPressEvent(QKeyEvent *event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      QPushButton::keyPressEvent(event);
      return;
    }
    event->accept();
    // One press, one click: a held key must not save or add again and again,
    // nor press a button of the window that the first press opened.
    if (!event->isAutoRepeat())
      owner_->Click();
  }
  // The focus is drawn whenever the button has it, not only once the
  // keyboard has moved it: a window opens with the focus on a button, and
  // the first key a keyboard user presses must not act unseen.
  void paintEvent(QPaintEvent *event) override {
    (void)event;
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws its focus frame only where the keyboard moved the focus.
    if (hasFocus())
      option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
    painter.drawControl(QStyle::CE_PushButton, option);
  }

private:
  Button *owner_;
};

class EditWidget : public QLineEdit {
public:
  EditWidget(Edit *owner, QWidget *parent) : QLineEdit(parent), owner_(owner) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString &shown) {
      owner_->UserEdited(shown.toStdU16String(), cursorPosition());
    });
  }

  // Makes the field a date field.
  void SetMask(MaskEdit *mask) { mask_ = mask; }

protected:
  // A date field takes its keys here: every change goes through its digit
  // places.
  void keyPressEvent(QKeyEvent *event) override {
    if (mask_ == nullptr) {
      QLineEdit::keyPressEvent(event);
      return;
    }
    const int cursor = cursorPosition();
    const int selStart = hasSelectedText() ? selectionStart() : cursor;
    const int selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const auto key = [&](MaskEdit::KeyKind kind, const QString &text = QString()) {
      event->accept();
      mask_->UserKey(kind, text.toStdU16String(), cursor, selStart, selLength);
    };
    if (event->matches(QKeySequence::Paste))
      return key(MaskEdit::KeyKind::Paste, QGuiApplication::clipboard()->text());
    if (event->matches(QKeySequence::Cut)) {
      if (hasSelectedText())
        copy();
      return key(MaskEdit::KeyKind::Cut);
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Backspace)
      return key(MaskEdit::KeyKind::Backspace);
    if (event->key() == Qt::Key_Delete)
      return key(MaskEdit::KeyKind::Delete);
    const QString typed = event->text();
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && typed.size() == 1 && typed[0].isPrint())
      return key(MaskEdit::KeyKind::Typed, typed);
    QLineEdit::keyPressEvent(event);
  }

private:
  Edit *owner_;
  MaskEdit *mask_ = nullptr; // set for a date field
};

class ComboWidget : public QComboBox {
public:
  ComboWidget(ComboBox *owner, QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt would complete the typed text inline; the field takes what is typed.
    setCompleter(nullptr);
    connect(this, &QComboBox::activated, this, [owner](int index) { owner->UserChose(index); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this, owner](const QString &shown) {
      owner->UserEdited(shown.toStdU16String(), lineEdit()->cursorPosition());
    });
  }

  // Made when the box is first shown: Qt's items, selection and text are
  // kept in step from then on; before, a box of a form that is never shown
  // lays out no text.
  std::function<void()> firstShow;

protected:
  bool event(QEvent *event) override {
    if (event->type() == QEvent::Show && firstShow) {
      const auto show = std::move(firstShow);
      firstShow = nullptr;
      show();
    }
    return QComboBox::event(event);
  }
};

class ScrollWidget : public QScrollBar {
public:
  ScrollWidget(ScrollBar *owner, QWidget *parent) : QScrollBar(Qt::Vertical, parent) {
    // Moves by the user only: the program's own are made with signals blocked.
    connect(this, &QScrollBar::valueChanged, this,
            [owner](int position) { owner->UserMoved(position); });
  }

protected:
  // Qt's styles draw a focused scroll bar as an unfocused one; a keyboard
  // user must see which bar the arrow keys move.
  void paintEvent(QPaintEvent *event) override {
    QScrollBar::paintEvent(event);
    if (!hasFocus())
      return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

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

class ListWidget : public QListWidget {
public:
  ListWidget(ListBox *owner, QWidget *parent) : QListWidget(parent), owner_(owner) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new RowHeight(this, 16));
  }

protected:
  // The user's selection is seen here, after the view has settled both the
  // current and the selected row, so OnClick always reads the new line.
  void mousePressEvent(QMouseEvent *event) override {
    const int before = owner_->ItemIndex();
    const bool onRow = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
    QListWidget::mousePressEvent(event);
    owner_->UserSelected(before, onRow);
  }
  void mouseMoveEvent(QMouseEvent *event) override {
    const int before = owner_->ItemIndex();
    QListWidget::mouseMoveEvent(event);
    owner_->UserSelected(before, false);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    const int before = owner_->ItemIndex();
    QListWidget::mouseReleaseEvent(event);
    owner_->UserSelected(before, false);
  }
  void keyPressEvent(QKeyEvent *event) override {
    const int before = owner_->ItemIndex();
    QListWidget::keyPressEvent(event);
    owner_->UserSelected(before, false);
  }

private:
  ListBox *owner_;
};

} // namespace

QFont ToQFont(const Font &font) {
  QFont qfont(QString::fromStdString(font.face));
  qfont.setPixelSize(font.charHeight);
  return qfont;
}

QString ResourcePath(std::string_view name) {
  return QStringLiteral(":/") + ToQString(name) + QStringLiteral(".xpm");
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

// ---- Control

Control::Control(Form &owner, const char *name) : Component(&owner), name_(name) {}

Control::~Control() {
  delete native_->widget.data();
}

void Control::SetBounds(const Rect &bounds) {
  native_->widget->setGeometry(bounds.x, bounds.y, bounds.width, bounds.height);
}

Rect Control::Bounds() const {
  const QRect r = native_->widget->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void Control::SetFont(const Font &font) {
  owner_->GetNative().SetControlFont(native_->widget, ToQFont(font));
}

void Control::SetFontColour(Colour colour) {
  if (colour == Colour::Black)
    MakeTextBlack(native_->widget);
}

void Control::SetEnabled(bool enabled) {
  native_->widget->setEnabled(enabled);
}

void Control::SetFocus() {
  native_->widget->setFocus();
}

// ---- Label, Picture, CheckBox

Label::Label(Form &owner, const char *name, std::string_view caption, const Point &place,
             const std::optional<Font> &font)
    : Control(owner, name) {
  auto *label = new QLabel(ToQString(caption), owner.GetNative().ControlParent());
  native_ = std::make_unique<Native>();
  native_->widget = label;
  label->setObjectName(QString::fromLatin1(name));
  if (font)
    label->setFont(ToQFont(*font));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  label->move(place.x, place.y);
  // Not sized here: Qt gives a child that was never resized the size of its
  // contents when it is first shown. So a form made hidden at start-up and
  // never shown neither shapes its labels' texts nor loads their fonts.
}

std::string Label::Caption() const {
  return WidgetOf<QLabel>(*this)->text().toStdString();
}

Picture::Picture(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  native_->widget = new QLabel(owner.GetNative().ControlParent());
  Place(native_->widget, name_, bounds);
}

void Picture::LoadResource(std::string_view name) {
  WidgetOf<QLabel>(*this)->setPixmap(XpmPicture(ResourcePath(name)));
}

bool Picture::Empty() const {
  return WidgetOf<QLabel>(*this)->pixmap().isNull();
}

CheckBox::CheckBox(Form &owner, const char *name, std::string_view caption, const Rect &bounds)
    : Control(owner, name) {
  native_ = std::make_unique<Native>();
  native_->widget = new QCheckBox(ToQString(caption), owner.GetNative().ControlParent());
  Place(native_->widget, name_, bounds);
}

bool CheckBox::Checked() const {
  return WidgetOf<QCheckBox>(*this)->isChecked();
}

// ---- Panel

Panel::Panel(Form &owner, const char *name, Bevel bevel, const Rect &bounds)
    : Control(owner, name) {
  auto *panel = new PanelWidget(this, owner.GetNative().ControlParent());
  native_ = std::make_unique<Native>();
  native_->widget = panel;
  Place(panel, name_, bounds);
  panel->setAlignment(Qt::AlignCenter);
  panel->setTextFormat(Qt::PlainText);
  switch (bevel) {
  case Bevel::None:
    panel->setFrameStyle(QFrame::NoFrame);
    break;
  case Bevel::Raised:
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    break;
  case Bevel::RaisedLowered:
    // A raised box drawn as a ridge: light outside then dark, just as a
    // raised outer bevel around a lowered inner one.
    panel->setFrameStyle(QFrame::Box | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    break;
  }
}

void Panel::ShowCaption() {
  auto *panel = WidgetOf<PanelWidget>(*this);
  if (panel->shown)
    panel->FitCaption();
  panel->setText(Decoded(caption_));
}

void Panel::SetColour(Colour colour) {
  if (colour != Colour::ButtonFace)
    return;
  QWidget *panel = native_->widget;
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  panel->setPalette(pal);
}

// ---- Button

Button::Button(Form &owner, const char *name, std::string_view caption, const Rect &bounds)
    : Control(owner, name) {
  auto *button = new ButtonWidget(this, ToQString(caption), owner.GetNative().ControlParent());
  native_ = std::make_unique<Native>();
  native_->widget = button;
  Place(button, name_, bounds);
}

// ---- Edit, MaskEdit

Edit::Edit(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  native_->widget = new EditWidget(this, owner.GetNative().ControlParent());
  Place(native_->widget, name_, bounds);
}

void Edit::Show(const std::u16string &shown, int cursor) {
  auto *edit = WidgetOf<QLineEdit>(*this);
  const QString text = Q(shown);
  if (edit->text() != text)
    edit->setText(text); // the cursor after the last character, nothing selected
  if (cursor == kEnd)
    return;
  edit->deselect();
  edit->setCursorPosition(cursor);
}

int Edit::Cursor() const {
  return WidgetOf<QLineEdit>(*this)->cursorPosition();
}

MaskEdit::MaskEdit(Form &owner, const char *name, const Rect &bounds) : Edit(owner, name, bounds) {
  auto *edit = WidgetOf<EditWidget>(*this);
  edit->SetMask(this);
  text_ = FitDateMask(Bytes());
  Show(Shown("__/__/__"), 0);
  // Every change goes through the digit places; paths that would hand the
  // field free text (drops, the context menu, input methods) stay shut.
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setAcceptDrops(false);
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
}

// ---- ComboBox

ComboBox::ComboBox(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  auto *box = new ComboWidget(this, owner.GetNative().ControlParent());
  native_ = std::make_unique<Native>();
  native_->widget = box;
  Place(box, name_, bounds);
  box->firstShow = [this] {
    native_->shown = true;
    ShowItems();
  };
}

void ComboBox::SetDropDownCount(int count) {
  WidgetOf<QComboBox>(*this)->setMaxVisibleItems(count);
}

void ComboBox::ShowItems() {
  if (!native_->shown)
    return;
  // Qt selects an item of its own while items are added: the selection and
  // the text are set again after them.
  auto *box = WidgetOf<QComboBox>(*this);
  const QSignalBlocker blocker(box);
  box->clear();
  for (const Bytes &item : items_)
    box->addItem(Decoded(item));
  box->setCurrentIndex(index_);
  box->lineEdit()->setText(Decoded(text_));
}

void ComboBox::ShowSelection() {
  if (!native_->shown)
    return;
  auto *box = WidgetOf<QComboBox>(*this);
  const QSignalBlocker blocker(box);
  box->setCurrentIndex(index_);
  ShowText();
}

void ComboBox::ShowText() {
  if (!native_->shown)
    return;
  QLineEdit *edit = WidgetOf<QComboBox>(*this)->lineEdit();
  const QString shown = Decoded(text_);
  if (edit->text() != shown)
    edit->setText(shown);
}

void ComboBox::ShowTyped(const std::u16string &shown, int cursor) {
  QLineEdit *edit = WidgetOf<QComboBox>(*this)->lineEdit();
  edit->setText(Q(shown));
  edit->setCursorPosition(cursor);
}

void ComboBox::SelectTyped(int index) {
  auto *box = WidgetOf<QComboBox>(*this);
  QLineEdit *edit = box->lineEdit();
  const QString typed = edit->text();
  const int cursor = edit->cursorPosition();
  const QSignalBlocker blocker(box);
  box->setCurrentIndex(index);
  if (edit->text() != typed)
    edit->setText(typed);
  edit->setCursorPosition(cursor);
}

// ---- ScrollBar

ScrollBar::ScrollBar(Form &owner, const char *name, const Rect &bounds, int min, int max)
    : Control(owner, name), min_(min), max_(max), position_(min) {
  auto *bar = new ScrollWidget(this, owner.GetNative().ControlParent());
  native_ = std::make_unique<Native>();
  native_->widget = bar;
  Place(bar, name_, bounds);
  const QSignalBlocker blocker(bar);
  bar->setRange(min, max);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  bar->setValue(min);
  bar->setFocusPolicy(Qt::TabFocus);
}

void ScrollBar::ShowPosition() {
  auto *bar = WidgetOf<QScrollBar>(*this);
  const QSignalBlocker blocker(bar);
  bar->setValue(position_);
}

// ---- ListBox

ListBox::ListBox(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  native_->widget = new ListWidget(this, owner.GetNative().ControlParent());
  Place(native_->widget, name_, bounds);
}

int ListBox::Selected() const {
  const QModelIndexList selected =
      WidgetOf<QListWidget>(*this)->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::Select(int index) {
  auto *list = WidgetOf<QListWidget>(*this);
  const QSignalBlocker blocker(list);
  if (index < 0) {
    list->setCurrentRow(-1);
    list->clearSelection();
    return;
  }
  list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void ListBox::ShowInserted(int index) {
  auto *list = WidgetOf<QListWidget>(*this);
  const QSignalBlocker blocker(list);
  list->insertItem(index, Decoded(lines_[static_cast<size_t>(index)]));
}

void ListBox::ShowDeleted(int index) {
  auto *list = WidgetOf<QListWidget>(*this);
  const QSignalBlocker blocker(list);
  delete list->takeItem(index);
}

void ListBox::ShowAll() {
  auto *list = WidgetOf<QListWidget>(*this);
  const QSignalBlocker blocker(list);
  list->setUpdatesEnabled(false);
  list->clear();
  QStringList shown;
  shown.reserve(static_cast<qsizetype>(lines_.size()));
  for (const Bytes &line : lines_)
    shown.append(Decoded(line));
  list->addItems(shown);
  list->setUpdatesEnabled(true);
}

} // namespace platform::ui
