#pragma once
// The controls the windows are built from. They hold code page 932 bytes,
// show decoded copies, and keep the change rules of the form library:
//  - a change handler runs inside the operation that changed the text, and
//    only when the text really changed (set by the user or by the program);
//  - selecting a line or an item by the program runs no handler;
//  - a scroll bar's handler runs only when its position really moves;
//  - every handler runs through Dispatch, so an error in a handler that a
//    change ran inside another handler ends the inner one only.
#include "platform/sys/text.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace platform::ui {

using Handler = std::function<void()>;

// A font asked for by its Japanese name (mapped to an installed IPA font),
// with the character height in pixels (without internal leading).
QFont MakeFont(const QString &family, int charHeight);
// Places a child at x, y with size w x h and gives it an object name.
void Place(QWidget *w, const char *name, int x, int y, int width, int height);
// A label at x, y that sizes itself to its text, in the given font (or the
// window's when none is given) and black.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, int x, int y,
                  const std::optional<QFont> &font = std::nullopt);

// The XPM picture in the file at path (a resource, say), read by Qt's own
// XPM reader; a null pixmap when it cannot be read. Through an image reader
// Qt would first load every image-format plugin it has (GIF, ICO, JPEG...)
// to ask each whether it reads the file.
QPixmap XpmPicture(const QString &path);

class Panel : public QLabel {
  Q_OBJECT
public:
  enum class Bevel { None, Raised, RaisedLowered };
  Panel(QWidget *parent, Bevel bevel);
  // A caption a little wider than the panel is drawn narrower. How much is
  // worked out from when the panel is first shown: a panel of a form that
  // is never shown measures no text.
  void SetCaption(const Bytes &caption);
  Bytes Caption() const { return caption_; }
  Handler OnDblClick;

protected:
  bool event(QEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  void FitCaption();
  Bytes caption_;
  bool shown_ = false; // the caption is fitted from then on
};

class Button : public QPushButton {
  Q_OBJECT
public:
  Button(QWidget *parent, const QString &caption);
  Handler OnClick;

protected:
  // Return and Enter press the focused button, as Space does.
  void keyPressEvent(QKeyEvent *event) override;
  // The focus is drawn whenever the button has it, not only once the
  // keyboard has moved it: a window opens with the focus on a button, and
  // the first key a keyboard user presses must not act unseen.
  void paintEvent(QPaintEvent *event) override;
};

class Timer : public QTimer {
  Q_OBJECT
public:
  // Starts at once; each expiry runs OnTimer (errors shown deferred).
  Timer(QObject *parent, int intervalMs);
  ~Timer() override;
  Handler OnTimer;

  // The interval the timer was made with; interval() is the wait it is
  // armed with now, which differs on a beat.
  int Period() const { return period_; }

  // Puts the timer on a beat: from now on it is armed with what nextDelay
  // tells (ms), asked at each expiry, instead of its period. Timers on a
  // beat whose expiries fall within a few ms of each other all run in the
  // wake-up of the first, so that they cost one wake-up, not one each.
  void FollowBeat(std::function<int()> nextDelay);

private:
  void Expire();
  void RunOnBeat();

  int period_;
  std::function<int()> nextDelay_;
};

class Edit : public QLineEdit {
  Q_OBJECT
public:
  explicit Edit(QWidget *parent);
  virtual Bytes Text() const { return text_; }
  // Runs OnChange only when the text differs from the present one.
  virtual void SetText(const Bytes &text);
  // The most characters the user can type. The program may set a longer
  // text; it is kept whole (the field does not cut it to the limit).
  void SetMaxChars(int n) { maxChars_ = n; }
  Handler OnChange;

protected:
  // The user's edit: encoded to CP932; a character CP932 cannot hold is
  // refused with an error box and the field keeps its previous text.
  virtual void UserEdited(const QString &shown);
  void Show(const Bytes &text); // sets the shown text, no handler
  Bytes text_;
  int maxChars_ = 32767;
};

// A date field "!99/99/99;1;_": always 8 characters, "/" at 3 and 6, spaces
// for empty places (shown as "_"); typing overwrites digit places.
class MaskEdit : public Edit {
  Q_OBJECT
public:
  explicit MaskEdit(QWidget *parent);
  void SetText(const Bytes &text) override;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void UserEdited(const QString &shown) override;
};
// The setting rule: groups at "/" keep their rightmost two characters,
// shorter groups get empty places in front; spaces stay empty places.
Bytes FitDateMask(const Bytes &text);

// An editable drop-down box of fixed items. The selected item and the text
// field are separate, as in the form library; text typed that equals an item
// selects that item, other text leaves the selection as it was.
//
// Until the box is first shown it only keeps its items, selection and text,
// and hands them to Qt then: a box of a form that is never shown lays out
// no text.
class ComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit ComboBox(QWidget *parent);
  void SetItems(const std::vector<Bytes> &items);
  int ItemIndex() const { return index_; } // -1: none
  void SetItemIndex(int index);            // shows the item's text; no handler
  Bytes ItemText(int index) const;
  Bytes Text() const { return text_; }
  void SetText(const Bytes &text); // no handler
  Handler OnChange;                // user chose an item or typed

protected:
  bool event(QEvent *event) override;

private:
  void ShowItems();
  void ShowText();
  std::vector<Bytes> items_;
  Bytes text_;
  int index_ = -1;
  bool shown_ = false; // Qt's items, selection and text are kept in step from then on
};

// A vertical scroll bar used as a spin control.
class ScrollBar : public QScrollBar {
  Q_OBJECT
public:
  ScrollBar(QWidget *parent, int min, int max);
  int Position() const { return value(); }
  // Clamps to the range; OnChange runs only when the position moves.
  void SetPosition(int position);
  Handler OnChange;

protected:
  // Qt's styles draw a focused scroll bar as an unfocused one; a keyboard
  // user must see which bar the arrow keys move.
  void paintEvent(QPaintEvent *event) override;
};

// A sorted list of byte lines (byte order of the CP932 text), single selection.
class ListBox : public QListWidget {
  Q_OBJECT
public:
  explicit ListBox(QWidget *parent);
  int Count() const { return static_cast<int>(lines_.size()); }
  // Raises "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています" outside 0..Count()-1.
  const Bytes &Line(int index) const;
  const std::vector<Bytes> &Lines() const { return lines_; }
  int ItemIndex() const;                   // -1: none
  void SetItemIndex(int index);            // no handler
  int Add(const Bytes &line);              // sorted in; returns its index
  void Delete(int index);                  // raises out of range
  void SetLines(std::vector<Bytes> lines); // replaces all, none selected
  Handler OnClick;                         // the user selected a line (mouse or keyboard)

protected:
  // The user's selection is seen here, after the view has settled both the
  // current and the selected row, so OnClick always reads the new line.
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void UserSelected(int before, bool clicked);
  std::vector<Bytes> lines_;
};

// The file-open dialog. Returns the chosen file's full name (CP932) or
// nullopt when cancelled. Never changes the current directory. Raises when
// the chosen name cannot be held in CP932.
std::optional<Bytes> OpenFileDialog(QWidget *parent, const QString &filter,
                                    const QString &defaultSuffix, const Bytes &lastName);

// A question with はい / いいえ / キャンセル.
enum class Answer { Yes, No, Cancel };
Answer AskYesNoCancel(QWidget *parent, const QString &text);

// A notice (UTF-8 text, shown as it stands) with the warning icon and one
// OK button; returns once it is closed.
void ShowWarning(QWidget *parent, const std::string &text);

} // namespace platform::ui
