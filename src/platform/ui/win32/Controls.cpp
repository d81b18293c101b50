// The controls over the system's own: STATIC, BUTTON, EDIT, COMBOBOX,
// SCROLLBAR and LISTBOX, and a panel window of our own. Each shows what the
// shared rules decided (../Controls.cpp) and reports what the user did.
#include "platform/ui/Controls.h"

#include "platform/ui/Text.h"
#include "platform/ui/win32/Native.h"

#include <commctrl.h>

#include <algorithm>

namespace platform::ui {

namespace {

// The window property that holds the Control pointer on each control's window: MakeWindow sets it,
// ControlOf reads it and the destructor removes it.
constexpr wchar_t kControlProperty[] = L"PlandrelControl";
constexpr wchar_t kPanelClass[] = L"PlandrelPanel";
// One subclass id for both subclass procedures; each control gets at most one of them.
constexpr UINT_PTR kSubclassId = 1;

Form::Native &FormNative(const Control &control) {
  return control.Owner().GetNative();
}

// Bytes become display text through Shown, then become wide text.
std::wstring Decoded(const Bytes &bytes) {
  return Wide(Shown(bytes));
}

// Makes the control's window on its form, at its designed place scaled to
// the form's DPI; dressed at once when the form has been shown already.
HWND MakeWindow(Control &control, const wchar_t *windowClass, DWORD style, DWORD exStyle,
                const std::wstring &text, const Rect &bounds) {
  Form::Native &form = FormNative(control);
  Control::Native &n = control.GetNative();
  n.bounds = bounds;
  // The child id comes from the form's counter, which is increased on each call, so the controls
  // of a form get different ids.
  n.window = CreateWindowExW(
      exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, form.Scale(bounds.x),
      form.Scale(bounds.y), form.Scale(bounds.width), form.Scale(bounds.height), form.window,
      reinterpret_cast<HMENU>(INT_PTR(form.nextControlId++)), GetModuleHandleW(nullptr), nullptr);
  // Set only after the window exists, so the messages sent while it is created find no control.
  SetPropW(n.window, kControlProperty, &control);
  // Until the form is dressed the window keeps the system's font and its scaled designed size;
  // DressControl later gives the font and, for labels, the text's size.
  if (form.dressed)
    DressControl(control);
  return n.window;
}

// The reference data is the Control itself, which the subclass procedures cast back.
void Subclass(Control &control, SUBCLASSPROC proc) {
  SetWindowSubclass(control.GetNative().window, proc, kSubclassId,
                    reinterpret_cast<DWORD_PTR>(&control));
}

// Runs a change of the program's own: what the system reports of it is no
// user's doing.
template <class F> void Showing(Control &control, F &&change) {
  // The earlier flag is saved and put back, so nested Showing calls leave it as they found it.
  // While it is set, ControlNotified drops notifications, so an EN_CHANGE caused by SetWindowTextW
  // never reaches UserEdited.
  Control::Native &n = control.GetNative();
  const bool before = n.showing;
  n.showing = true;
  change();
  n.showing = before;
}

// The font the window was given by WM_SETFONT; null when it has none.
HFONT FontOf(const Control &control) {
  return HFONT(SendMessageW(control.GetNative().window, WM_GETFONT, 0, 0));
}

// Measures a single line; a null font is measured as DEFAULT_GUI_FONT.
SIZE TextExtent(HFONT font, const std::wstring &text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ before =
      SelectObject(dc, font != nullptr ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(nullptr, dc);
  return size;
}

// ---- the panel window

void PaintPanel(Panel &panel, HWND window) {
  const Control::Native &n = panel.GetNative();
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT rect;
  GetClientRect(window, &rect);
  FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  // BF_ADJUST shrinks rect to inside the edge, so the caption is centred inside the bevel.
  if (n.bevel == Panel::Bevel::Raised)
    DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  else if (n.bevel == Panel::Bevel::RaisedLowered)
    DrawEdge(dc, &rect, BDR_RAISEDOUTER | BDR_SUNKENINNER, BF_RECT | BF_ADJUST);

  HFONT font = FontOf(panel);
  HFONT narrowed = nullptr;
  // A caption a little wider than the panel is drawn narrower rather than
  // cut off at both ends; its height stays as designed.
  const int room = rect.right - rect.left - 2;
  const int needed = TextExtent(font, n.text).cx;
  // The width becomes the average character width scaled by room / needed, but no less than half
  // the average and no less than 1. Average 8, room 90, needed 120: 8 × 90 / 120 = 6. With needed
  // 300 the result 2 is raised to 4, and the caption is still wider than the room.
  if (font != nullptr && room > 0 && needed > room) {
    LOGFONTW logFont;
    // The LOGFONT read back keeps the designed height; only lfWidth changes.
    GetObjectW(font, sizeof logFont, &logFont);
    TEXTMETRICW metrics;
    HDC screen = GetDC(nullptr);
    HGDIOBJ before = SelectObject(screen, font);
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, before);
    ReleaseDC(nullptr, screen);
    logFont.lfWidth = std::max<LONG>(
        1, std::max(metrics.tmAveCharWidth / 2, metrics.tmAveCharWidth * room / needed));
    narrowed = CreateFontIndirectW(&logFont);
  }
  // The narrowed font is selected only for this paint and deleted once it is no longer selected.
  HGDIOBJ before = SelectObject(dc, narrowed != nullptr ? narrowed : font);
  SetBkMode(dc, TRANSPARENT);
  // blackText gives pure black; otherwise the system's button text colour is used.
  SetTextColor(dc, n.blackText ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, n.text.c_str(), int(n.text.size()), &rect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, before);
  if (narrowed != nullptr)
    DeleteObject(narrowed);
  EndPaint(window, &paint);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // ControlOf gives null before the property is set, and painting then goes to the default
  // procedure.
  auto *panel = static_cast<Panel *>(ControlOf(window));
  switch (message) {
  case WM_PAINT:
    if (panel != nullptr) {
      PaintPanel(*panel, window);
      return 0;
    }
    break;
  case WM_ERASEBKGND:
    // PaintPanel fills the whole client, so no separate erase is needed.
    return 1;
  case WM_SETFONT:
    // The panel keeps its font handle in its user data: WM_SETFONT stores it, WM_GETFONT returns
    // it and FontOf reads it in PaintPanel. LOWORD(lParam) is the redraw flag.
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(wParam));
    if (LOWORD(lParam))
      InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_GETFONT:
    return GetWindowLongPtrW(window, GWLP_USERDATA);
  // Double clicks arrive only because the class has CS_DBLCLKS.
  case WM_LBUTTONDBLCLK:
    if (panel != nullptr)
      panel->UserDblClick();
    return 0;
  default:
    break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterPanelClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // The caption is centred, so a resize repaints the whole panel.
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PanelProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPanelClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

// ---- the date field's keys

std::u16string ClipboardText(HWND window) {
  // The text is empty when the clipboard cannot be opened or holds no Unicode text.
  std::u16string text;
  if (!OpenClipboard(window))
    return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto *chars = static_cast<const wchar_t *>(GlobalLock(data))) {
      text = Utf16(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

LRESULT CALLBACK MaskEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR reference) {
  // The MaskEdit given to Subclass.
  auto &mask = *reinterpret_cast<MaskEdit *>(reference);
  DWORD start = 0, end = 0;
  SendMessageW(window, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  // The selection is read before each message; the cursor is its end.
  const int cursor = int(end), selStart = int(start), selLength = int(end - start);
  const auto key = [&](MaskEdit::KeyKind kind, const std::u16string &text = {}) {
    mask.UserKey(kind, text, cursor, selStart, selLength);
    return LRESULT(0);
  };
  // The edit's own WM_COPY puts the selection on the clipboard; the change itself is left to the
  // mask through the Cut key.
  const auto cut = [&] {
    if (selLength > 0)
      DefSubclassProc(window, WM_COPY, 0, 0);
    return key(MaskEdit::KeyKind::Cut);
  };
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (message) {
  case WM_CHAR:
    switch (wParam) {
    case 0x08: // Backspace
      return key(MaskEdit::KeyKind::Backspace);
    case 0x16: // Ctrl+V
      return key(MaskEdit::KeyKind::Paste, ClipboardText(window));
    case 0x18: // Ctrl+X
      return cut();
    case 0x1A: // Ctrl+Z: nothing to undo in a date field
      return 0;
    default:
      // Printable characters are typed; other control characters (Enter, Tab, Escape) go to the
      // default procedure.
      if (wParam >= 0x20)
        return key(MaskEdit::KeyKind::Typed, std::u16string(1, char16_t(wParam)));
      break;
    }
    break;
  case WM_KEYDOWN:
    // Shift+Delete cuts and Shift+Insert pastes, as in any edit; the edit never sees them.
    if (wParam == VK_DELETE)
      return shift ? cut() : key(MaskEdit::KeyKind::Delete);
    if (wParam == VK_INSERT && shift)
      return key(MaskEdit::KeyKind::Paste, ClipboardText(window));
    break;
  case WM_PASTE:
    return key(MaskEdit::KeyKind::Paste, ClipboardText(window));
  case WM_CUT:
    return cut();
  case WM_CLEAR:
    // Clear counts as Delete.
    return key(MaskEdit::KeyKind::Delete);
  case WM_UNDO:
  case WM_CONTEXTMENU:
    // Every change goes through the digit places: no free text from menus.
    return 0;
  default:
    break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// ---- the list's selection by the user

LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR reference) {
  auto &list = *reinterpret_cast<ListBox *>(reference);
  switch (message) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    const int before = list.ItemIndex();
    // LB_ITEMFROMPOINT gives the nearest item in LOWORD and 1 in HIWORD when the point is outside
    // the client area. The point and the index are taken before the default handling moves the
    // selection, which UserSelected then compares with `before`.
    const LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, lParam);
    // Count is checked too, because a click below the last row gives the nearest item.
    const bool onRow = HIWORD(hit) == 0 && int(LOWORD(hit)) < list.Count();
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    list.UserSelected(before, onRow);
    return result;
  }
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
  case WM_KEYDOWN: {
    const int before = list.ItemIndex();
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    // Moves, releases and keys may move the selection; none of them counts as a click on a row.
    list.UserSelected(before, false);
    return result;
  }
  default:
    return DefSubclassProc(window, message, wParam, lParam);
  }
}

// The end of the selection, where the caret is.
int EditCursor(HWND window) {
  DWORD start = 0, end = 0;
  SendMessageW(window, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  return int(end);
}

} // namespace

// ---- what the form reports

void ControlNotified(Control &control, WORD code) {
  Control::Native &n = control.GetNative();
  // Changes made by the program inside Showing are not the user's, and are dropped.
  if (n.showing)
    return;
  // Dispatch by the control's kind; a MaskEdit is an Edit, so its EN_CHANGE goes to UserEdited
  // too.
  if (auto *button = dynamic_cast<Button *>(&control)) {
    if (code == BN_CLICKED)
      button->Click();
  } else if (auto *edit = dynamic_cast<Edit *>(&control)) {
    if (code == EN_CHANGE)
      edit->UserEdited(Utf16(WindowText(n.window)), EditCursor(n.window));
  } else if (auto *combo = dynamic_cast<ComboBox *>(&control)) {
    if (code == CBN_SELCHANGE) {
      // CB_GETCURSEL gives CB_ERR, −1, when no item is selected.
      combo->UserChose(int(SendMessageW(n.window, CB_GETCURSEL, 0, 0)));
    } else if (code == CBN_EDITCHANGE) {
      DWORD start = 0, end = 0;
      SendMessageW(n.window, CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
      // The typed text goes up with the cursor at the end of the edit selection.
      combo->UserEdited(Utf16(WindowText(n.window)), int(end));
    }
  }
}

void ControlScrolled(Control &control, WORD code) {
  auto *bar = dynamic_cast<ScrollBar *>(&control);
  if (bar == nullptr)
    return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_ALL includes SIF_TRACKPOS, which nTrackPos needs.
  info.fMask = SIF_ALL;
  GetScrollInfo(control.GetNative().window, SB_CTL, &info);
  // Steps start from the bar's own Position, not from the window's; line and page steps both move
  // by one.
  int position = bar->Position();
  switch (code) {
  case SB_LINEUP:
  case SB_PAGEUP:
    --position;
    break;
  case SB_LINEDOWN:
  case SB_PAGEDOWN:
    ++position;
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    position = info.nTrackPos;
    break;
  case SB_TOP:
    position = info.nMin;
    break;
  case SB_BOTTOM:
    position = info.nMax;
    break;
  default:
    // Other codes, such as SB_ENDSCROLL, report nothing.
    return;
  }
  bar->UserMoved(position);
}

Control *ControlOf(HWND window) {
  return static_cast<Control *>(GetPropW(window, kControlProperty));
}

void DressControl(Control &control) {
  Form::Native &form = FormNative(control);
  Control::Native &n = control.GetNative();
  // The control's own font comes first, then the form's, then the stock GUI font.
  HFONT font = n.font      ? form.FontFor(*n.font)
               : form.font ? form.FontFor(*form.font)
                           : HFONT(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(n.window, WM_SETFONT, WPARAM(font), TRUE);
  int width = form.Scale(n.bounds.width), height = form.Scale(n.bounds.height);
  // Labels take the single-line size of their text, whatever their designed width and height.
  if (n.sizeToText) {
    const SIZE size = TextExtent(font, n.text);
    width = size.cx;
    height = size.cy;
  }
  // The icon is loaded from the program's resources at 32 units scaled. The old one is destroyed
  // only after the new one is set, and a failed load keeps the old one.
  if (!n.picture.empty()) {
    const int size = form.Scale(32);
    HICON icon = HICON(
        LoadImageW(GetModuleHandleW(nullptr), Wide(n.picture).c_str(), IMAGE_ICON, size, size, 0));
    if (icon != nullptr) {
      SendMessageW(n.window, STM_SETICON, WPARAM(icon), 0);
      if (n.icon != nullptr)
        DestroyIcon(n.icon);
      n.icon = icon;
    }
  }
  SetWindowPos(n.window, nullptr, form.Scale(n.bounds.x), form.Scale(n.bounds.y), width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (dynamic_cast<ListBox *>(&control) != nullptr)
    // Rows of the designed height, whatever the font's own line height.
    SendMessageW(n.window, LB_SETITEMHEIGHT, 0, form.Scale(16));
}

// ---- Control

Control::Control(Form &owner, const char *name) : Component(&owner), name_(name) {}

Control::~Control() {
  // The property is removed first, so messages sent while the window is destroyed find no control.
  if (native_ && native_->window != nullptr) {
    RemovePropW(native_->window, kControlProperty);
    DestroyWindow(native_->window);
    if (native_->icon != nullptr)
      DestroyIcon(native_->icon);
  }
}

void Control::SetBounds(const Rect &bounds) {
  // Bounds are kept in design units and scaled here; DressControl uses them again.
  native_->bounds = bounds;
  const Form::Native &form = FormNative(*this);
  SetWindowPos(native_->window, nullptr, form.Scale(bounds.x), form.Scale(bounds.y),
               form.Scale(bounds.width), form.Scale(bounds.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Control::Bounds() const {
  const Form::Native &form = FormNative(*this);
  RECT rect;
  GetWindowRect(native_->window, &rect);
  MapWindowPoints(nullptr, form.window, reinterpret_cast<POINT *>(&rect), 2);
  // Window pixels back to design units: 150 pixels at 144 DPI give 100.
  const auto unscale = [&](LONG v) { return MulDiv(int(v), 96, int(form.dpi)); };
  return {unscale(rect.left), unscale(rect.top), unscale(rect.right - rect.left),
          unscale(rect.bottom - rect.top)};
}

void Control::SetFont(const Font &font) {
  native_->font = font;
  // Before the form is dressed the font waits for dressing.
  if (FormNative(*this).dressed)
    DressControl(*this);
}

void Control::SetFontColour(Colour colour) {
  // Of the controls here, only the panel reads blackText, when it paints.
  native_->blackText = colour == Colour::Black;
  InvalidateRect(native_->window, nullptr, TRUE);
}

void Control::SetEnabled(bool enabled) {
  EnableWindow(native_->window, enabled);
}

void Control::SetFocus() {
  ::SetFocus(native_->window);
}

// ---- Label, Picture, CheckBox

Label::Label(Form &owner, const char *name, std::string_view caption, const Point &place,
             const std::optional<Font> &font)
    : Control(owner, name) {
  native_ = std::make_unique<Native>();
  native_->sizeToText = true;
  native_->text = Wide(caption);
  native_->font = font;
  native_->blackText = true;
  // Made with zero size; DressControl sizes it to its text.
  MakeWindow(*this, L"STATIC", SS_LEFT | SS_NOPREFIX, 0, native_->text, {place.x, place.y, 0, 0});
}

std::string Label::Caption() const {
  // Empty when the text cannot be converted.
  return Utf16ToUtf8(Utf16(native_->text)).value_or("");
}

Picture::Picture(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  MakeWindow(*this, L"STATIC", SS_ICON | SS_CENTERIMAGE, 0, L"", bounds);
}

void Picture::LoadResource(std::string_view name) {
  native_->picture = std::string(name);
  // DressControl loads the icon at once, whether or not the form is dressed; it also gives the
  // font and places the control again.
  DressControl(*this);
}

bool Picture::Empty() const {
  // Empty until an icon has loaded.
  return native_->icon == nullptr;
}

CheckBox::CheckBox(Form &owner, const char *name, std::string_view caption, const Rect &bounds)
    : Control(owner, name) {
  native_ = std::make_unique<Native>();
  // BS_AUTOCHECKBOX toggles on each click; Checked reads the window's state.
  MakeWindow(*this, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, Wide(caption), bounds);
}

bool CheckBox::Checked() const {
  return SendMessageW(native_->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// ---- Panel

Panel::Panel(Form &owner, const char *name, Bevel bevel, const Rect &bounds)
    : Control(owner, name) {
  RegisterPanelClass();
  native_ = std::make_unique<Native>();
  native_->bevel = bevel;
  MakeWindow(*this, kPanelClass, 0, 0, L"", bounds);
}

void Panel::ShowCaption() {
  native_->text = Decoded(caption_);
  // FALSE: PaintPanel fills the whole panel, so no erase is needed.
  InvalidateRect(native_->window, nullptr, FALSE);
}

void Panel::SetColour(Colour colour) {
  // A panel is drawn on the button face whatever it is asked for: the
  // form's own background is that colour too.
  (void)colour;
}

// ---- Button

Button::Button(Form &owner, const char *name, std::string_view caption, const Rect &bounds)
    : Control(owner, name) {
  native_ = std::make_unique<Native>();
  MakeWindow(*this, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, Wide(caption), bounds);
}

// ---- Edit, MaskEdit

Edit::Edit(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  MakeWindow(*this, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, L"", bounds);
}

void Edit::Show(const std::u16string &shown, int cursor) {
  HWND window = native_->window;
  Showing(*this, [&] {
    const std::wstring text = Wide(shown);
    // The text is set only when it differs, so an unchanged text keeps the user's caret.
    const bool changed = WindowText(window) != text;
    if (changed)
      SetWindowTextW(window, text.c_str());
    // A text set by the program leaves the cursor after its last character.
    if (cursor == kEnd && !changed)
      return;
    // kEnd puts the caret after the last character: "12/3" gives 4.
    const int place = cursor == kEnd ? int(text.size()) : cursor;
    SendMessageW(window, EM_SETSEL, WPARAM(place), LPARAM(place));
  });
}

int Edit::Cursor() const {
  return EditCursor(native_->window);
}

MaskEdit::MaskEdit(Form &owner, const char *name, const Rect &bounds) : Edit(owner, name, bounds) {
  Subclass(*this, MaskEditProc);
  // The empty date as the mask fits it, shown as its placeholder with the cursor at the start.
  text_ = FitDateMask(Bytes());
  Show(Shown("__/__/__"), 0);
}

// ---- ComboBox

ComboBox::ComboBox(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  MakeWindow(*this, L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0, L"",
             bounds);
}

void ComboBox::SetDropDownCount(int count) {
  // The least number of items the drop-down list shows.
  SendMessageW(native_->window, CB_SETMINVISIBLE, WPARAM(count), 0);
}

void ComboBox::ShowItems() {
  HWND window = native_->window;
  Showing(*this, [&] {
    SendMessageW(window, CB_RESETCONTENT, 0, 0);
    for (const Bytes &item : items_)
      SendMessageW(window, CB_ADDSTRING, 0, LPARAM(Decoded(item).c_str()));
    // Selecting also sets the edit text, so text_ is set after it.
    SendMessageW(window, CB_SETCURSEL, WPARAM(index_), 0);
    SetWindowTextW(window, Decoded(text_).c_str());
  });
}

void ComboBox::ShowSelection() {
  Showing(*this, [&] { SendMessageW(native_->window, CB_SETCURSEL, WPARAM(index_), 0); });
  // CB_SETCURSEL changes the edit text, so text_ is shown again after it.
  ShowText();
}

void ComboBox::ShowText() {
  HWND window = native_->window;
  Showing(*this, [&] {
    const std::wstring shown = Decoded(text_);
    if (WindowText(window) != shown)
      SetWindowTextW(window, shown.c_str());
  });
}

void ComboBox::ShowTyped(const std::u16string &shown, int cursor) {
  HWND window = native_->window;
  Showing(*this, [&] {
    SetWindowTextW(window, Wide(shown).c_str());
    // The cursor is an empty selection at `cursor`.
    SendMessageW(window, CB_SETEDITSEL, 0, MAKELPARAM(cursor, cursor));
  });
}

void ComboBox::SelectTyped(int index) {
  HWND window = native_->window;
  // Selecting puts the item's text in the edit; the typed text and its caret are put back, so the
  // list shows the match without overwriting the typing.
  Showing(*this, [&] {
    const std::wstring typed = WindowText(window);
    DWORD start = 0, end = 0;
    SendMessageW(window, CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
    SendMessageW(window, CB_SETCURSEL, WPARAM(index), 0);
    if (WindowText(window) != typed)
      SetWindowTextW(window, typed.c_str());
    SendMessageW(window, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
  });
}

// ---- ScrollBar

ScrollBar::ScrollBar(Form &owner, const char *name, const Rect &bounds, int min, int max)
    : Control(owner, name), min_(min), max_(max), position_(min) {
  native_ = std::make_unique<Native>();
  MakeWindow(*this, L"SCROLLBAR", SBS_VERT | WS_TABSTOP, 0, L"", bounds);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_PAGE is given with nPage zero.
  info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  info.nMin = min;
  info.nMax = max;
  info.nPos = min;
  SetScrollInfo(native_->window, SB_CTL, &info, TRUE);
}

void ScrollBar::ShowPosition() {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = position_;
  SetScrollInfo(native_->window, SB_CTL, &info, TRUE);
}

// ---- ListBox

ListBox::ListBox(Form &owner, const char *name, const Rect &bounds) : Control(owner, name) {
  native_ = std::make_unique<Native>();
  MakeWindow(*this, L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
             WS_EX_CLIENTEDGE, L"", bounds);
  Subclass(*this, ListProc);
}

int ListBox::Selected() const {
  const LRESULT selected = SendMessageW(native_->window, LB_GETCURSEL, 0, 0);
  // LB_ERR, no selection, becomes −1.
  return selected == LB_ERR ? -1 : int(selected);
}

void ListBox::Select(int index) {
  SendMessageW(native_->window, LB_SETCURSEL, WPARAM(index), 0);
}

void ListBox::ShowInserted(int index) {
  // Inserts lines_[index] at that row; index must be a valid index into lines_.
  SendMessageW(native_->window, LB_INSERTSTRING, WPARAM(index),
               LPARAM(Decoded(lines_[size_t(index)]).c_str()));
}

void ListBox::ShowDeleted(int index) {
  SendMessageW(native_->window, LB_DELETESTRING, WPARAM(index), 0);
}

void ListBox::ShowAll() {
  HWND window = native_->window;
  // Drawing is off while the list is rebuilt, then the list is drawn again once.
  SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  SendMessageW(window, LB_RESETCONTENT, 0, 0);
  for (const Bytes &line : lines_)
    SendMessageW(window, LB_ADDSTRING, 0, LPARAM(Decoded(line).c_str()));
  SendMessageW(window, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(window, nullptr, TRUE);
}

} // namespace platform::ui
