/*
 * Shows a box of the registered box class: a popup window with a STATIC text and one push button
 * per caption, and the program's own loop runs until an answer is given. ShowBox builds the
 * window, stores a pointer to its stack Box in the window's user data, lays it out at the window's
 * DPI and waits for `pressed` to be set. BoxProc turns buttons, Escape and closing into Press,
 * which keeps only the first answer, and it paints the icon and the two background bands. Layout
 * makes the font and icon again at each DPI, and the Box destructor frees the last ones.
 */
#include "platform/ui/win32/Box.h"

#include "platform/ui/win32/Fonts.h"
#include "platform/ui/win32/MessageLoop.h"
#include "platform/ui/win32/Modality.h"

#include <algorithm>
#include <memory>

namespace platform::ui::win32 {

namespace {

// Button ids are 100 plus the caption's index, kept clear of IDCANCEL, which BoxProc reads as the
// cancel button.
constexpr int kFirstButtonId = 100;
constexpr wchar_t kClassName[] = L"PlandrelBox";

struct Box {
  std::wstring text;
  BoxIcon icon = BoxIcon::Stop;
  BoxButtons buttons;
  HWND window = nullptr;
  HWND textControl = nullptr;
  std::vector<HWND> buttonControls;
  HFONT font = nullptr;
  HICON iconImage = nullptr;
  UINT dpi = 96;
  int iconSize = 32;
  RECT iconPlace{};
  int footerTop = 0;
  // -1 until an answer is given; ShowBox's loop ends once it is 0 or more.
  int pressed = -1;

  // Frees the last font and icon that Layout made; the window itself is destroyed by ShowBox.
  ~Box() {
    if (font != nullptr)
      DeleteObject(font);
    if (iconImage != nullptr)
      DestroyIcon(iconImage);
  }
};

// Converts a 96-DPI design value to pixels: at 144 DPI, 24 becomes 36.
int Scale(int value, UINT dpi) {
  return MulDiv(value, int(dpi), 96);
}

// DT_CALCRECT measures without drawing. With DT_WORDBREAK the text wraps at maxWidth and the
// height grows; with DT_SINGLELINE and 0 the natural width comes back.
SIZE TextSize(HFONT font, const std::wstring &text, int maxWidth, UINT format) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ before = SelectObject(dc, font);
  RECT rect{0, 0, maxWidth, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &rect, format | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, before);
  ReleaseDC(nullptr, dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Sizes and places everything at `dpi`, the way the system's own boxes look:
// icon and text on the window's colour, the buttons on the right of a footer.
void Layout(Box &box, UINT dpi, const RECT *suggested) {
  box.dpi = dpi;
  if (box.font != nullptr)
    DeleteObject(box.font);
  box.font = CreateMessageFont(dpi);
  if (box.iconImage != nullptr)
    DestroyIcon(box.iconImage);
  // The icon's side at this DPI, 32 pixels at 96 DPI.
  box.iconSize = GetSystemMetricsForDpi(SM_CXICON, dpi);
  // The system's own picture at this DPI's size, not the small one stretched.
  const wchar_t *picture = box.icon == BoxIcon::Stop       ? IDI_ERROR
                           : box.icon == BoxIcon::Question ? IDI_QUESTION
                                                           : IDI_WARNING;
  box.iconImage = HICON(LoadImageW(nullptr, picture, IMAGE_ICON, box.iconSize, box.iconSize, 0));

  const int margin = Scale(24, dpi), gap = Scale(12, dpi);
  const SIZE text = TextSize(box.font, box.text, Scale(420, dpi), DT_WORDBREAK | DT_EXPANDTABS);
  // The content row is as tall as the taller of text and icon, and the text is centred against it:
  // a 16-pixel text beside a 32-pixel icon at 96 DPI gets textTop = 24 + 8 = 32.
  const int contentHeight = std::max<int>(text.cy, box.iconSize);
  box.iconPlace = {margin, margin, margin + box.iconSize, margin + box.iconSize};
  const int textLeft = margin + box.iconSize + gap;
  const int textTop = margin + (contentHeight - text.cy) / 2;

  // Each button is at least 75 units wide, or as wide as the widest caption plus 20 units, and all
  // buttons share that width.
  int buttonWidth = Scale(75, dpi);
  for (const std::wstring &caption : box.buttons.captions)
    buttonWidth = std::max<int>(buttonWidth,
                                TextSize(box.font, caption, 0, DT_SINGLELINE).cx + Scale(20, dpi));
  const int buttonHeight = Scale(23, dpi), buttonGap = Scale(8, dpi), footer = Scale(11, dpi);
  const int count = int(box.buttons.captions.size());
  // Three 75-unit buttons at 96 DPI: 3 × 75 + 2 × 8 = 241 pixels.
  const int buttonsWidth = count * buttonWidth + (count - 1) * buttonGap;

  // The client is as wide as the wider of the icon-and-text row and the button row with its footer
  // margins and 40 units more.
  const int clientWidth =
      std::max(textLeft + int(text.cx) + margin, buttonsWidth + 2 * footer + Scale(40, dpi));
  // The footer starts one margin below the content and holds the buttons between two footer gaps.
  box.footerTop = margin + contentHeight + margin;
  const int clientHeight = box.footerTop + footer + buttonHeight + footer;

  SendMessageW(box.textControl, WM_SETFONT, WPARAM(box.font), FALSE);
  MoveWindow(box.textControl, textLeft, textTop, text.cx, text.cy, FALSE);
  // The buttons sit at the right, so the first starts at clientWidth − footer − buttonsWidth.
  int left = clientWidth - footer - buttonsWidth;
  for (HWND button : box.buttonControls) {
    SendMessageW(button, WM_SETFONT, WPARAM(box.font), FALSE);
    MoveWindow(button, left, box.footerTop + footer, buttonWidth, buttonHeight, FALSE);
    left += buttonWidth + buttonGap;
  }

  const DWORD style = DWORD(GetWindowLongPtrW(box.window, GWL_STYLE));
  const DWORD exStyle = DWORD(GetWindowLongPtrW(box.window, GWL_EXSTYLE));
  // AdjustWindowRectExForDpi grows the client rectangle into the window rectangle, adding caption
  // and frame at this DPI.
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int x, y;
  // On WM_DPICHANGED only the suggested top-left is used; the size comes from the new layout.
  if (suggested != nullptr) {
    x = suggested->left;
    y = suggested->top;
  } else {
    // Centred on the owner, or on the screen's work area, and inside it.
    HWND owner = GetWindow(box.window, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(
        MonitorFromWindow(owner != nullptr ? owner : box.window, MONITOR_DEFAULTTOPRIMARY),
        &monitor);
    RECT around = monitor.rcWork;
    // The owner's rectangle is used only while it is visible and not minimised; otherwise the box
    // centres on the work area of the owner's monitor.
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
      GetWindowRect(owner, &around);
    x = (around.left + around.right - width) / 2;
    y = (around.top + around.bottom - height) / 2;
    // Keeps the top-left inside the work area. The max keeps clamp's upper bound no less than its
    // lower one, so a box wider or taller than the work area goes to its left or top edge.
    x = std::clamp<int>(x, monitor.rcWork.left,
                        std::max<int>(monitor.rcWork.left, monitor.rcWork.right - width));
    y = std::clamp<int>(y, monitor.rcWork.top,
                        std::max<int>(monitor.rcWork.top, monitor.rcWork.bottom - height));
  }
  SetWindowPos(box.window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(box.window, nullptr, TRUE);
}

// Only the first answer counts: a close or Escape that comes after a button press, before the loop
// looks, changes nothing.
void Press(Box &box, int index) {
  if (box.pressed < 0)
    box.pressed = index;
}

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The user data is zero until ShowBox sets it after CreateWindowExW returns, so the messages
  // sent during creation go to the default procedure.
  Box *box = reinterpret_cast<Box *>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (box == nullptr)
    return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
  case WM_COMMAND: {
    const int id = LOWORD(wParam);
    // IDCANCEL (from Escape) means the cancel button.
    if (id == IDCANCEL)
      Press(*box, box->buttons.cancelButton);
    else if (id >= kFirstButtonId && id < kFirstButtonId + int(box->buttonControls.size()))
      Press(*box, id - kFirstButtonId);
    return 0;
  }
  // Asked for the default button when Enter is pressed.
  case DM_GETDEFID: {
    // Enter presses the focused button, or the default one.
    HWND focus = GetFocus();
    for (size_t i = 0; i < box->buttonControls.size(); ++i)
      if (box->buttonControls[i] == focus)
        return MAKELRESULT(kFirstButtonId + int(i), DC_HASDEFID);
    return MAKELRESULT(kFirstButtonId + box->buttons.defaultButton, DC_HASDEFID);
  }
  case WM_CLOSE:
    Press(*box, box->buttons.cancelButton);
    return 0;
  // The text control is drawn on the window colour, to match the upper band.
  case WM_CTLCOLORSTATIC:
    SetBkColor(HDC(wParam), GetSysColor(COLOR_WINDOW));
    SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
    return LRESULT(GetSysColorBrush(COLOR_WINDOW));
  case WM_ERASEBKGND: {
    RECT client;
    GetClientRect(window, &client);
    RECT top = client, bottom = client;
    // The client is split at footerTop: window colour above, button face below; returning 1 tells
    // the system the background is erased.
    top.bottom = bottom.top = box->footerTop;
    FillRect(HDC(wParam), &top, GetSysColorBrush(COLOR_WINDOW));
    FillRect(HDC(wParam), &bottom, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    DrawIconEx(dc, box->iconPlace.left, box->iconPlace.top, box->iconImage, box->iconSize,
               box->iconSize, 0, nullptr, DI_NORMAL);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_DPICHANGED:
    // HIWORD(wParam) is the new DPI, and lParam the rectangle the system suggests.
    Layout(*box, HIWORD(wParam), reinterpret_cast<const RECT *>(lParam));
    return 0;
  default:
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterBoxClass() {
  // A function-local static: the class is registered on the first call only.
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = BoxProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

} // namespace

int ShowBox(HWND owner, const std::wstring &caption, const std::wstring &text, BoxIcon icon,
            const BoxButtons &buttons) {
  // Once the loops have ended no box is shown, and the answer is the cancel button.
  if (LoopsEnded())
    return buttons.cancelButton;
  RegisterBoxClass();
  Box box;
  box.text = text;
  box.icon = icon;
  box.buttons = buttons;
  // Remembered so that focus can go back after the box is gone.
  HWND focusBefore = GetFocus();
  // Application-modal: every window of the program waits for the answer.
  Modality modality(nullptr);

  box.window =
      CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kClassName, caption.c_str(),
                      WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                      owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The Box lives on this function's stack; the pointer stays valid because the window is
  // destroyed before ShowBox returns.
  SetWindowLongPtrW(box.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  box.textControl =
      CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFT, 0,
                      0, 0, 0, box.window, nullptr, GetModuleHandleW(nullptr), nullptr);
  for (size_t i = 0; i < buttons.captions.size(); ++i) {
    const bool isDefault = int(i) == buttons.defaultButton;
    box.buttonControls.push_back(CreateWindowExW(
        0, L"BUTTON", buttons.captions[i].c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0,
        0, 0, box.window, reinterpret_cast<HMENU>(INT_PTR(kFirstButtonId + int(i))),
        GetModuleHandleW(nullptr), nullptr));
  }
  // No suggested rectangle, so Layout centres the box.
  Layout(box, GetDpiForWindow(box.window), nullptr);
  MessageBeep(icon == BoxIcon::Stop       ? MB_ICONHAND
              : icon == BoxIcon::Question ? MB_ICONQUESTION
                                          : MB_ICONEXCLAMATION);
  ShowWindow(box.window, SW_SHOW);
  SetForegroundWindow(box.window);
  // Only when there are buttons does the default one take the focus.
  if (!box.buttonControls.empty())
    SetFocus(box.buttonControls[size_t(buttons.defaultButton)]);

  RunLoop([&box] { return box.pressed >= 0; });

  // The modality is restored before the box window is destroyed and before focus is given back.
  modality.Restore();
  DestroyWindow(box.window);
  if (focusBefore != nullptr && IsWindow(focusBefore))
    SetFocus(focusBefore);
  // `pressed` is still −1 when the loop ended without an answer, and then the cancel button is
  // returned.
  return box.pressed >= 0 ? box.pressed : buttons.cancelButton;
}

} // namespace platform::ui::win32
