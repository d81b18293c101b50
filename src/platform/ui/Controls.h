#pragma once
// The controls the windows are built from. They hold code page 932 bytes,
// show decoded copies, and keep the change rules of the form library:
//  - a change handler runs inside the operation that changed the text, and
//    only when the text really changed (set by the user or by the program);
//  - selecting a line or an item by the program runs no handler;
//  - a scroll bar's handler runs only when its position really moves;
//  - every handler runs through Dispatch, so an error in a handler that a
//    change ran inside another handler ends the inner one only.
// These rules live once, in the shared files beside this header; a toolkit
// only shows what they decide and reports what the user did.
#include "platform/sys/text.h"
#include "platform/ui/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class Form;

// Something a form owns (a control, a timer): freed with the form, unless
// freed before. One made without a form belongs to whoever made it.
class Component {
public:
  virtual ~Component();
  Component(const Component &) = delete;
  Component &operator=(const Component &) = delete;

protected:
  explicit Component(Form *owner);
  Form *owner_;
};

class Control : public Component {
public:
  ~Control() override;
  const std::string &Name() const { return name_; }
  Form &Owner() const { return *owner_; }

  // Place and size in the form's client area.
  void SetBounds(const Rect &bounds);
  Rect Bounds() const;
  // The control's own font, given when its form is first shown.
  void SetFont(const Font &font);
  void SetFontColour(Colour colour);
  void SetEnabled(bool enabled);
  void SetFocus();

  // What the toolkit keeps of the control.
  struct Native;
  Native &GetNative() const { return *native_; }

protected:
  // name: the design's control name, by which tests find the control too.
  Control(Form &owner, const char *name);
  std::unique_ptr<Native> native_; // made by each control's constructor
  std::string name_;
};

// A fixed text that sizes itself to its caption, black.
class Label : public Control {
public:
  Label(Form &owner, const char *name, std::string_view caption, const Point &place,
        const std::optional<Font> &font = std::nullopt);
  std::string Caption() const; // UTF-8
};

// A picture from the program's own resources.
class Picture : public Control {
public:
  Picture(Form &owner, const char *name, const Rect &bounds);
  // The picture named name (the icon "MAINICON", say).
  void LoadResource(std::string_view name);
  bool Empty() const;
};

class CheckBox : public Control {
public:
  CheckBox(Form &owner, const char *name, std::string_view caption, const Rect &bounds);
  bool Checked() const;
};

class Panel : public Control {
public:
  enum class Bevel { None, Raised, RaisedLowered };
  Panel(Form &owner, const char *name, Bevel bevel, const Rect &bounds);
  // A caption a little wider than the panel is drawn narrower.
  void SetCaption(const Bytes &caption);
  const Bytes &Caption() const { return caption_; }
  // Background; the panel's text takes SetFontColour.
  void SetColour(Colour colour);
  Handler OnDblClick;

  // ---- What the toolkit reports
  void UserDblClick();

private:
  void ShowCaption(); // toolkit
  Bytes caption_;
};

class Button : public Control {
public:
  Button(Form &owner, const char *name, std::string_view caption, const Rect &bounds);
  // Presses the button: OnClick runs through the dispatch. What the
  // toolkit calls when the user presses it.
  void Click();
  Handler OnClick;
};

class Edit : public Control {
public:
  Edit(Form &owner, const char *name, const Rect &bounds);
  const Bytes &Text() const { return text_; }
  // Runs OnChange only when the text differs from the present one.
  virtual void SetText(const Bytes &text);
  // The most characters the user can type. The program may set a longer
  // text; it is kept whole (the field does not cut it to the limit).
  void SetMaxChars(int n) { maxChars_ = n; }
  Handler OnChange;

  // ---- What the toolkit reports
  // The user's edit left the field showing `shown` with the cursor at
  // cursor: encoded to CP932; a character CP932 cannot hold is refused with
  // an error box and the field keeps its previous text.
  virtual void UserEdited(const std::u16string &shown, int cursor);

protected:
  // Shows shown with the cursor at cursor (no selection); no handler. A
  // cursor of kEnd puts it after the last character, as a text set by the
  // program does; a text already shown then stays as it is.
  static constexpr int kEnd = -1;
  void Show(const std::u16string &shown, int cursor); // toolkit
  int Cursor() const;                                 // toolkit
  Bytes text_;
  int maxChars_ = 32767;
};

// A date field "!99/99/99;1;_": always 8 characters, "/" at 3 and 6, spaces
// for empty places (shown as "_"); typing overwrites digit places.
class MaskEdit : public Edit {
public:
  MaskEdit(Form &owner, const char *name, const Rect &bounds);
  void SetText(const Bytes &text) override;

  // ---- What the toolkit reports
  enum class KeyKind {
    Typed,     // a character typed (text holds it)
    Backspace, // empties the place before the cursor, or the selection
    Delete,    // empties the place at the cursor, or the selection
    Paste,     // text holds what the clipboard held
    Cut        // the toolkit has copied the selection already
  };
  // A key pressed in the field with the cursor at cursor and selStart,
  // selLength selected (selLength 0: none). The field changes only here.
  void UserKey(KeyKind kind, const std::u16string &text, int cursor, int selStart, int selLength);
  // An edit that did not come through the keys (a shortcut that deletes a
  // word, say): taken only when it leaves a proper date text.
  void UserEdited(const std::u16string &shown, int cursor) override;

private:
  void Commit(const Bytes &text, int cursor);
};
// The setting rule: groups at "/" keep their rightmost two characters,
// shorter groups get empty places in front; spaces stay empty places.
Bytes FitDateMask(const Bytes &text);

// An editable drop-down box of fixed items. The selected item and the text
// field are separate, as in the form library; text typed that equals an item
// selects that item, other text leaves the selection as it was.
class ComboBox : public Control {
public:
  ComboBox(Form &owner, const char *name, const Rect &bounds);
  void SetItems(const std::vector<Bytes> &items);
  int ItemIndex() const { return index_; } // -1: none
  void SetItemIndex(int index);            // shows the item's text; no handler
  // Raises "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています" outside the items.
  Bytes ItemText(int index) const;
  const Bytes &Text() const { return text_; }
  void SetText(const Bytes &text); // no handler
  // How many items the dropped list shows without scrolling.
  void SetDropDownCount(int count);
  Handler OnChange; // the user chose an item or typed

  // ---- What the toolkit reports
  void UserChose(int index);
  void UserEdited(const std::u16string &shown, int cursor);

private:
  void ShowItems();                                        // toolkit: items, selection, text
  void ShowSelection();                                    // toolkit: selection and text
  void ShowText();                                         // toolkit: the text alone
  void ShowTyped(const std::u16string &shown, int cursor); // toolkit
  void SelectTyped(int index);                             // toolkit: the item, typed text kept
  std::vector<Bytes> items_;
  Bytes text_;
  int index_ = -1;
};

// A vertical scroll bar used as a spin control.
class ScrollBar : public Control {
public:
  ScrollBar(Form &owner, const char *name, const Rect &bounds, int min, int max);
  int Position() const { return position_; }
  // Clamps to the range; OnChange runs only when the position moves.
  void SetPosition(int position);
  Handler OnChange;

  // ---- What the toolkit reports
  // The user moved the bar (arrows, keys, page steps) to position.
  void UserMoved(int position);

private:
  void ShowPosition(); // toolkit
  int min_, max_, position_;
};

// A sorted list of byte lines (byte order of the CP932 text), single selection.
class ListBox : public Control {
public:
  ListBox(Form &owner, const char *name, const Rect &bounds);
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

  // ---- What the toolkit reports
  // The user's mouse or key has settled the selection; before is the line
  // selected until then, clicked whether a line was clicked.
  void UserSelected(int before, bool clicked);

private:
  int Selected() const;         // toolkit
  void Select(int index);       // toolkit; -1: none
  void ShowInserted(int index); // toolkit
  void ShowDeleted(int index);  // toolkit
  void ShowAll();               // toolkit
  std::vector<Bytes> lines_;
};

} // namespace platform::ui
