// Forms over the Win32 API: each form is a top-level window of its own, its
// controls the system's own child windows, its main menu the system's menu
// bar (outside the client area, which so keeps its designed size).
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/LateControls.h"
#include "platform/ui/Loop.h"
#include "platform/ui/Text.h"
#include "platform/ui/win32/Fonts.h"
#include "platform/ui/win32/MessageLoop.h"
#include "platform/ui/win32/Modality.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/TimerQueue.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr wchar_t kFormClass[] = L"PlandrelForm";
constexpr UINT kFirstMenuId = 100;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// The window of the main form, the first form made: it answers for the
// program when the session ends.
HWND sessionWindow = nullptr;

// Reads back the Native pointer that WM_NCCREATE stored in GWLP_USERDATA; before that message
// arrives it is null, which FormProc treats as "not yet a form".
Form::Native *NativeOfWindow(HWND window) {
  return reinterpret_cast<Form::Native *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Answers the WM_CTLCOLOR* messages: text is black for a control whose blackText is set, otherwise
// the system's text colour for a face or a field, and the background and returned brush match. The
// brush comes from GetSysColorBrush, so it is the system's own and is never deleted here.
LRESULT ColourControl(HWND child, HDC dc, bool onFace) {
  const Control *control = ControlOf(child);
  const bool black = control != nullptr && control->GetNative().blackText;
  SetTextColor(dc, black ? RGB(0, 0, 0) : GetSysColor(onFace ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
  const int background = onFace ? COLOR_BTNFACE : COLOR_WINDOW;
  SetBkColor(dc, GetSysColor(background));
  return LRESULT(GetSysColorBrush(background));
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message to carry lpCreateParams, which the Form constructor sets to
  // its Native, so every later message finds the form through GWLP_USERDATA.
  if (message == WM_NCCREATE) {
    auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  Form::Native *n = NativeOfWindow(window);
  // The destructor clears n->form before DestroyWindow, so the messages sent while the window is
  // torn down fall through to the default handling.
  if (n == nullptr || n->form == nullptr)
    return DefWindowProcW(window, message, wParam, lParam);
  Form &form = *n->form;
  switch (message) {
  case WM_CLOSE:
    // Returning 0 without DefWindowProc keeps the window alive: a closed form is only hidden and
    // reported to the Application, never destroyed here.
    if (form.CloseQuery()) {
      // The forms a modal form held come back before it goes.
      if (n->modality != nullptr)
        n->modality->Restore();
      ShowWindow(window, SW_HIDE);
      Application::Instance().FormClosed(&form);
    }
    return 0;
  case WM_COMMAND: {
    // A nonzero lParam is the child control that sent the notification, and HIWORD(wParam) carries
    // its notification code.
    if (lParam != 0) {
      if (Control *control = ControlOf(HWND(lParam)))
        ControlNotified(*control, HIWORD(wParam));
      return 0;
    }
    const UINT id = LOWORD(wParam);
    // Enter that no control took: the dialog manager's "OK".
    if (id == IDOK) {
      form.ReturnKey();
    } else if (id >= kFirstMenuId && id - kFirstMenuId < n->menuHandlers.size()) {
      // Once the menu has closed, never from inside it.
      PostToLoop([handler = n->menuHandlers[id - kFirstMenuId]] { Dispatch(handler); });
    }
    return 0;
  }
  case WM_VSCROLL:
    // Only scroll bar controls send this with a nonzero lParam; LOWORD is the scroll code, such as
    // a line or page step.
    if (lParam != 0)
      if (Control *control = ControlOf(HWND(lParam)))
        ControlScrolled(*control, LOWORD(wParam));
    return 0;
  // Read-only and disabled edits send WM_CTLCOLORSTATIC too; the Edit test gives them the window
  // background, while everything else gets the button face.
  case WM_CTLCOLORSTATIC:
    // Labels sit on the form's face; a disabled field stays a field.
    return ColourControl(HWND(lParam), HDC(wParam),
                         dynamic_cast<Edit *>(ControlOf(HWND(lParam))) == nullptr);
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
    return ColourControl(HWND(lParam), HDC(wParam), false);
  case WM_ACTIVATE:
    // The focus leaves with the form and comes back to where it was.
    if (LOWORD(wParam) == WA_INACTIVE) {
      HWND focus = GetFocus();
      if (focus != nullptr && IsChild(window, focus))
        n->savedFocus = focus;
    } else {
      // The saved handle is checked with IsWindow because the control it named may have been
      // destroyed while the form was inactive.
      HWND focus = n->savedFocus != nullptr && IsWindow(n->savedFocus) ? n->savedFocus : nullptr;
      if (focus == nullptr && n->activeControl != nullptr)
        focus = n->activeControl->GetNative().window;
      // As in the system's dialogs: the first control in the tab order.
      if (focus == nullptr)
        focus = GetNextDlgTabItem(window, nullptr, FALSE);
      if (focus != nullptr) {
        // Returning 0 after setting the focus stops DefWindowProc from moving it again; when no
        // control can take it, the break lets the default handling run.
        SetFocus(focus);
        return 0;
      }
    }
    break;
  // Menus and moving or sizing run modal loops of the system's own; the timer queue is told on
  // entry and exit so its timers keep coming through them.
  case WM_ENTERMENULOOP:
  case WM_ENTERSIZEMOVE:
    win32::TimerQueue::Instance().EnterSystemLoop();
    break;
  case WM_EXITMENULOOP:
  case WM_EXITSIZEMOVE:
    win32::TimerQueue::Instance().LeaveSystemLoop();
    break;
  case WM_DPICHANGED: {
    // HIWORD is the new vertical DPI. Fonts are recreated at it and Dress re-applies the geometry,
    // but the system's suggested rectangle below is applied last and so sets the final size and
    // place.
    n->dpi = HIWORD(wParam);
    if (n->dressed) {
      n->FreeFonts();
      n->Dress();
    }
    const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
    SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_QUERYENDSESSION:
    // Only the main form speaks for the program; every other form lets the session end.
    if (window != sessionWindow)
      return TRUE;
    // A critical end (a forced shut-down) leaves no time for questions.
    return Application::Instance().SessionEnding((lParam & ENDSESSION_CRITICAL) == 0) ? TRUE
                                                                                      : FALSE;
  case WM_ENDSESSION:
    // The normal close, before the system ends the process.
    if (window == sessionWindow && wParam != FALSE)
      Application::Instance().End();
    return 0;
  default:
    break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterFormClass() {
  // The static makes registration happen once per process, on the first form made; the result of
  // RegisterClassExW is kept only to force that single run.
  static const bool registered = [] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FormProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    // LR_SHARED icons belong to the system and are never destroyed by the form.
    windowClass.hIcon =
        HICON(LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    windowClass.hIconSm =
        HICON(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                         GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.lpszClassName = kFormClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

RECT WorkArea(HWND window, bool primary) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // The primary monitor serves centring, while the nearest one keeps a form on screen; rcWork
  // leaves out the taskbar.
  HMONITOR handle = primary ? MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)
                            : MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  GetMonitorInfoW(handle, &monitor);
  return monitor.rcWork;
}

} // namespace

// ---- what the form keeps of its window

HFONT Form::Native::FontFor(const Font &font) {
  // Fonts are cached by face and character height at the current dpi; FreeFonts empties the cache
  // when the dpi changes, so no font of an old dpi is reused.
  const auto key = std::make_pair(font.face, font.charHeight);
  const auto found = fonts.find(key);
  if (found != fonts.end())
    return found->second;
  HFONT made = win32::CreateDesignedFont(Wide(font.face), font.charHeight, dpi);
  fonts.emplace(key, made);
  return made;
}

void Form::Native::FreeFonts() {
  for (const auto &[key, font] : fonts)
    DeleteObject(font);
  fonts.clear();
}

void Form::Native::Dress() {
  dressed = true;
  // The menu bar is built only when none exists; SetMainMenu destroys the old one first so that a
  // new specification gets rebuilt here.
  if (menu && menuHandle == nullptr) {
    menuHandle = CreateMenu();
    menuHandlers.clear();
    for (const Menu &spec : menu->menus) {
      HMENU popup = CreatePopupMenu();
      for (const MenuItem &item : spec.items) {
        // Each item's command id is kFirstMenuId plus its index in menuHandlers, for example 102
        // for the third item overall, which WM_COMMAND turns back into menuHandlers[2].
        AppendMenuW(popup, MF_STRING, kFirstMenuId + menuHandlers.size(),
                    Wide(item.caption).c_str());
        menuHandlers.push_back(item.OnClick);
      }
      // The popup becomes part of the menu bar, so DestroyMenu on menuHandle frees it too.
      AppendMenuW(menuHandle, MF_POPUP, UINT_PTR(popup), Wide(spec.caption).c_str());
    }
    SetMenu(window, menuHandle);
  }
  // Every child window that ControlOf knows is dressed again, which is how SetFont reaches the
  // controls already made.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    if (Control *control = ControlOf(child))
      DressControl(*control);
  ApplyGeometry();
}

void Form::Native::ApplyGeometry() {
  const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
  // The designed client size is scaled to the form's dpi, and AdjustWindowRectExForDpi then adds
  // the caption, borders and, when a menu bar exists, its height, so the client area keeps its
  // designed size.
  RECT frame{0, 0, Scale(clientWidth), Scale(clientHeight)};
  AdjustWindowRectExForDpi(&frame, style, menuHandle != nullptr, kFormExStyle, dpi);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int x = 0, y = 0;
  if (place) {
    x = Scale(place->x);
    y = Scale(place->y);
  } else {
    // Without a set place the position is left as it is, at first the one CW_USEDEFAULT chose.
    flags |= SWP_NOMOVE;
  }
  SetWindowPos(window, nullptr, x, y, frame.right - frame.left, frame.bottom - frame.top, flags);
}

void Form::Native::MoveOntoScreen() {
  RECT frame;
  GetWindowRect(window, &frame);
  const RECT work = WorkArea(window, false);
  const Point place =
      PlaceInside({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                  {work.left, work.top, work.right - work.left, work.bottom - work.top});
  // The window is moved only when PlaceInside gives a position other than its current one.
  if (place != Point{frame.left, frame.top})
    SetWindowPos(window, nullptr, place.x, place.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Form

Form::Form() : native_(std::make_unique<Native>()), life_(std::make_shared<char>()) {
  RegisterFormClass();
  native_->form = this;
  // Created hidden and at a placeholder 100 by 100; the real size comes from ApplyGeometry when
  // the form is first dressed.
  native_->window = CreateWindowExW(
      kFormExStyle, kFormClass, L"",
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
      CW_USEDEFAULT, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), native_.get());
  native_->dpi = GetDpiForWindow(native_->window);
  // The first form constructed becomes the session window that answers WM_QUERYENDSESSION and
  // WM_ENDSESSION.
  if (sessionWindow == nullptr)
    sessionWindow = native_->window;
}

Form::~Form() {
  // Guarded references see the form go before any part of it does.
  life_.reset();
  // The loop ends only because deleting a component removes it from components_.
  while (!components_.empty())
    delete components_.back();
  native_->form = nullptr;
  if (sessionWindow == native_->window)
    sessionWindow = nullptr;
  // The fonts are freed after the window and its controls are gone, so no live control still draws
  // with them.
  DestroyWindow(native_->window);
  native_->FreeFonts();
}

void Form::SetCaption(std::string_view caption) {
  SetWindowTextW(native_->window, Wide(caption).c_str());
}

std::string Form::Caption() const {
  // A caption that fails conversion comes back empty.
  return Utf16ToUtf8(Utf16(WindowText(native_->window))).value_or("");
}

void Form::SetTitleButtons(bool maximize) {
  LONG_PTR style = GetWindowLongPtrW(native_->window, GWL_STYLE);
  style = maximize ? style | WS_MAXIMIZEBOX : style & ~LONG_PTR(WS_MAXIMIZEBOX);
  SetWindowLongPtrW(native_->window, GWL_STYLE, style);
}

void Form::SetClientSize(int width, int height) {
  native_->clientWidth = width;
  native_->clientHeight = height;
  // Before the first dressing the size is only stored; Dress applies it.
  if (native_->dressed)
    native_->ApplyGeometry();
}

void Form::SetBounds(const Rect &bounds) {
  LONG_PTR style = GetWindowLongPtrW(native_->window, GWL_STYLE);
  // Setting bounds also makes the frame sizable; the place is stored before SetClientSize so that
  // ApplyGeometry moves and sizes the window in one call.
  SetWindowLongPtrW(native_->window, GWL_STYLE, style | WS_THICKFRAME);
  native_->place = Point{bounds.x, bounds.y};
  SetClientSize(bounds.width, bounds.height);
}

void Form::SetPosition(const Point &place) {
  native_->place = place;
  if (native_->dressed)
    native_->ApplyGeometry();
}

void Form::SetCentreOnFirstShow(bool centre) {
  native_->centre = centre;
}

void Form::SetKeepOnScreen(bool keep) {
  native_->keepOnScreen = keep;
}

void Form::SetFont(const Font &font) {
  native_->font = font;
  if (native_->dressed)
    native_->Dress();
}

void Form::SetMainMenu(const MainMenu &menu) {
  Native &n = *native_;
  n.menu = menu;
  if (n.menuHandle != nullptr) {
    SetMenu(n.window, nullptr);
    DestroyMenu(n.menuHandle);
    n.menuHandle = nullptr;
  }
  if (n.dressed)
    n.Dress();
}

void Form::SetTabOrder(const std::vector<Control *> &controls) {
  // The tab order is the children's z-order: the first control goes to the top and each next one
  // just under the one before it, which is the order GetNextDlgTabItem follows.
  HWND after = HWND_TOP;
  for (Control *control : controls) {
    HWND window = control->GetNative().window;
    SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = window;
  }
}

void Form::SetActiveControl(Control &control) {
  native_->activeControl = &control;
  // Clearing savedFocus makes the next activation go to this control; the focus moves at once only
  // when the form is already active.
  native_->savedFocus = nullptr;
  if (GetActiveWindow() == native_->window)
    ::SetFocus(control.GetNative().window);
}

void Form::SetOwner(Form &owner) {
  // An owned window stays above its owner and is minimized with it.
  SetWindowLongPtrW(native_->window, GWLP_HWNDPARENT, LONG_PTR(owner.native_->window));
}

void Form::Show() {
  Native &n = *native_;
  if (IsWindowVisible(n.window))
    return;
  internal::FormShowing(this);
  if (!n.dressed)
    n.Dress();
  // Centring happens on the first show only. The max with 0 pins a form larger than the work area
  // to its top-left corner: a form 2000 pixels wide in a work area 1920 wide gets x = work.left.
  if (n.centre && !n.centred) {
    n.centred = true;
    RECT frame;
    GetWindowRect(n.window, &frame);
    const RECT work = WorkArea(n.window, true);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(n.window, nullptr,
                 work.left + std::max<int>(0, (work.right - work.left - width) / 2),
                 work.top + std::max<int>(0, (work.bottom - work.top - height) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (n.keepOnScreen)
    n.MoveOntoScreen();
  const FormRef<Form> self(this);
  Showing();
  // The show handler may have closed or freed the form already.
  if (self.isNull())
    return;
  ShowWindow(n.window, SW_SHOW);
  UpdateWindow(n.window);
  internal::FormShown(this);
}

void Form::Hide() {
  ShowWindow(native_->window, SW_HIDE);
}

void Form::Close() {
  SendMessageW(native_->window, WM_CLOSE, 0, 0);
}

bool Form::Visible() const {
  return IsWindowVisible(native_->window) != FALSE;
}

void Form::MakeControls(std::function<void()> make) {
  // DeferControls decides whether the controls are made later; otherwise they are made now.
  if (!internal::DeferControls(this, make))
    make();
}

void Form::ShowModal() {
  const FormRef<Form> self(this);
  win32::Modality modality(native_->window);
  native_->modal = true;
  // WM_CLOSE reaches the Modality through this pointer, so the other forms come back before the
  // modal one hides.
  native_->modality = &modality;
  Show();
  if (!self.isNull() && Visible())
    win32::RunLoop([&self] { return self.isNull() || !self->Visible(); });
  modality.Restore();
  // A form freed during its show is gone already.
  if (self.isNull())
    return;
  native_->modal = false;
  native_->modality = nullptr;
  if (native_->releaseAfterModal) {
    native_->releaseAfterModal = false;
    Release();
  }
}

void Form::Release() {
  // Freed from inside its own modal loop, the form would be gone while
  // ShowModal still runs on it: it waits until the show has returned.
  if (native_->modal) {
    native_->releaseAfterModal = true;
    return;
  }
  // Deletion is posted rather than done at once so the caller's current message finishes first; if
  // the reference gives null by then, deleting null does nothing.
  PostToLoop([form = FormRef<Form>(this)] { delete form.get(); });
}

// ---- helpers of the toolkit

Form *FormOf(HWND window) {
  wchar_t name[32];
  // A class name longer than the 32-character buffer comes back cut short and so never matches
  // kFormClass.
  if (GetClassNameW(window, name, 32) == 0 || lstrcmpW(name, kFormClass) != 0)
    return nullptr;
  Form::Native *n = NativeOfWindow(window);
  return n != nullptr ? n->form : nullptr;
}

std::wstring Wide(std::string_view utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  // wchar_t is 16 bits on Windows, so each UTF-16 unit is copied across as it stands.
  return {text.begin(), text.end()};
}

std::wstring Wide(const std::u16string &text) {
  return {text.begin(), text.end()};
}

std::u16string Utf16(const std::wstring &text) {
  return {text.begin(), text.end()};
}

std::wstring WindowText(HWND window) {
  // The buffer holds the reported length plus the NUL, and is cut to the count GetWindowTextW
  // actually copied, which may be shorter.
  std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
  return text;
}

} // namespace platform::ui
