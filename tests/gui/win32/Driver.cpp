// The window tests' hands and eyes on the Windows toolkit: the real Win32
// controls, driven through the messages the keyboard, the mouse and the
// controls themselves send, while our own message loop runs.
#include "Driver.h"

#include "platform/ui/Loop.h"
#include "platform/ui/win32/MessageLoop.h"
#include "platform/ui/win32/Native.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace driver {

using platform::ui::ControlOf;
using platform::ui::FormOf;

namespace {

HWND WindowOf(Control &control) {
  return control.GetNative().window;
}

HWND WindowOf(Form &form) {
  return form.GetNative().window;
}

bool ClassIs(HWND window, const wchar_t *name) {
  // Class names compare without regard to case, so a window reporting "COMBOBOX" still matches
  // L"ComboBox".
  wchar_t actual[64] = {};
  GetClassNameW(window, actual, 64);
  return lstrcmpiW(actual, name) == 0;
}

std::string Utf8(const std::wstring &text) {
  // Two passes: the first call, given no buffer, returns the byte count needed, and the second
  // fills a string of exactly that size; empty input gives a size of 0 and an empty string.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

// The window that takes a control's keys: a drop-down box's text field.
HWND KeyTarget(Control &control) {
  HWND window = WindowOf(control);
  // Only a combo box sends its keys elsewhere; when the system reports no edit child for it, the
  // box itself is the target, as for every other control.
  if (ClassIs(window, L"ComboBox")) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(window, &info) && info.hwndItem != nullptr)
      return info.hwndItem;
  }
  return window;
}

struct Key {
  WORD virtualKey;
  wchar_t character; // what the key types, 0 for none
  bool extended;
};

// Return and Enter differ only in the extended flag, which tells the keypad's Enter from the main
// one; navigation keys type no character, so they have no WM_CHAR. A value not listed yields key
// 0, which sends messages no control acts on.
Key KeyOf(KeyName key) {
  switch (key) {
  case KeyName::Return:
    return {VK_RETURN, L'\r', false};
  case KeyName::Enter:
    return {VK_RETURN, L'\r', true};
  case KeyName::Escape:
    return {VK_ESCAPE, 0x1B, false};
  case KeyName::Space:
    return {VK_SPACE, L' ', false};
  case KeyName::Tab:
    return {VK_TAB, L'\t', false};
  case KeyName::Up:
    return {VK_UP, 0, true};
  case KeyName::Down:
    return {VK_DOWN, 0, true};
  case KeyName::Home:
    return {VK_HOME, 0, true};
  case KeyName::Left:
    return {VK_LEFT, 0, true};
  case KeyName::Backspace:
    return {VK_BACK, 0x08, false};
  case KeyName::Delete:
    return {VK_DELETE, 0, true};
  case KeyName::A:
    return {'A', L'a', false};
  }
  return {0, 0, false};
}

// Builds the key message's lParam: a repeat count of 1 in the low bits, the scan code in bits 16
// to 23, bit 24 for an extended key, and for key-up bits 30 and 31 (key was down, key is being
// released).
LPARAM KeyData(const Key &key, bool up) {
  const UINT scan = MapVirtualKeyW(key.virtualKey, MAPVK_VK_TO_VSC);
  LPARAM data = 1 | LPARAM(scan & 0xFF) << 16;
  if (key.extended)
    data |= LPARAM(1) << 24;
  if (up)
    data |= LPARAM(3) << 30;
  return data;
}

// Lets what the keys and clicks posted be handled.
void Settle() {
  // A zero wait still runs the loop until everything posted before it has been handled.
  Wait(0);
}

// Polls from a thread timer, which fires in whatever loop runs: ours, a
// modal one of ours, or one of the system's.
class Poller {
public:
  explicit Poller(std::function<void()> tick) : tick_(std::move(tick)) {
    // A thread timer gets no user pointer, so the timer id it returns is the key under which the
    // callback finds this Poller again.
    id_ = SetTimer(nullptr, 0, 10, &Poller::Fired);
    Pollers()[id_] = this;
  }
  ~Poller() { Stop(); }
  // Copies are forbidden because the map holds this object's address; a copy would leave a
  // dangling entry.
  Poller(const Poller &) = delete;
  Poller &operator=(const Poller &) = delete;
  void Stop() {
    // Stop can run twice (from the tick and then the destructor); id_ of 0 marks it already done.
    if (id_ != 0) {
      KillTimer(nullptr, id_);
      Pollers().erase(id_);
      id_ = 0;
    }
  }

private:
  static std::map<UINT_PTR, Poller *> &Pollers() {
    static std::map<UINT_PTR, Poller *> pollers;
    return pollers;
  }
  static void CALLBACK Fired(HWND, UINT, UINT_PTR id, DWORD) {
    // A WM_TIMER queued before Stop can still arrive; the lookup then fails and the tick is
    // skipped.
    const auto found = Pollers().find(id);
    if (found != Pollers().end())
      found->second->tick_();
  }
  std::function<void()> tick_;
  UINT_PTR id_ = 0;
};

BOOL CALLBACK Collect(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND> *>(windows)->push_back(window);
  return TRUE;
}

std::vector<HWND> TopWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), Collect, LPARAM(&windows));
  return windows;
}

bool IsBox(HWND window) {
  return ClassIs(window, L"PlandrelBox");
}

// The modal window the user faces now: a box of ours, the system's file
// dialog, or a form shown modally; the one still enabled, as the others
// wait for it.
HWND ActiveModal() {
  for (HWND window : TopWindows()) {
    if (!IsWindowVisible(window) || !IsWindowEnabled(window))
      continue;
    // Besides our own message boxes, the class name matched here is the one the system's dialogs,
    // such as the file dialog, use.
    if (IsBox(window) || ClassIs(window, L"#32770"))
      return window;
    if (Form *form = FormOf(window); form != nullptr && form->GetNative().modal)
      return window;
  }
  return nullptr;
}

// Button captions without mnemonics: "はい(&Y)" and "&Yes" read "はい", "Yes".
std::wstring Plain(std::wstring text) {
  // Each "(&X)" group of four units is cut out, then any remaining '&'. For "開く(&O)...", "(&" is
  // found at 2 and text[5] is ')', leaving "開く..."; a "(&" not closed at the fourth unit stops the
  // loop.
  for (size_t at = text.find(L"(&"); at != std::wstring::npos && at + 3 < text.size() + 1;
       at = text.find(L"(&")) {
    if (at + 3 < text.size() && text[at + 3] == L')')
      text.erase(at, 4);
    else
      break;
  }
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  return text;
}

std::vector<HWND> Buttons(HWND window) {
  std::vector<HWND> buttons;
  // Walks only direct children in z-order and keeps visible buttons, so hidden buttons can never
  // be pressed by caption.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    if (ClassIs(child, L"Button") && IsWindowVisible(child))
      buttons.push_back(child);
  return buttons;
}

void Fail(const std::string &what, const std::source_location &where) {
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << what;
}

Rect ToRect(const RECT &r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace

// ---- the user's hands

void Click(Button &button) {
  // BM_CLICK makes the button go through its own press and release, so the form receives the same
  // notification a mouse click gives.
  SendMessageW(WindowOf(button), BM_CLICK, 0, 0);
  Settle();
}

void DoubleClick(Panel &panel) {
  HWND window = WindowOf(panel);
  RECT client;
  GetClientRect(window, &client);
  const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
  // The order down, up, double-click, up is the sequence a real double click delivers, so handlers
  // counting single clicks see the first one too.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendMessageW(window, WM_LBUTTONUP, 0, centre);
  SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, centre);
  SendMessageW(window, WM_LBUTTONUP, 0, centre);
  Settle();
}

void TypeKeys(Control &control, const std::string &text) {
  HWND target = KeyTarget(control);
  SetFocus(target);
  // Each UTF-16 unit comes as one character message, as an input method
  // hands over what no key of the keyboard has.
  for (wchar_t unit : platform::ui::Wide(text)) {
    // An lParam of 1 is a repeat count of one; the WM_CHAR goes straight to the window, bypassing
    // any key translation.
    SendMessageW(target, WM_CHAR, WPARAM(unit), 1);
    Settle();
  }
}

// The messages of one press of key, down, the character it types and up,
// each handed to target by deliver (SendMessageW or PostMessageW).
template <class Deliver> void KeyMessages(HWND target, KeyName key, Deliver deliver) {
  const Key k = KeyOf(key);
  deliver(target, WM_KEYDOWN, k.virtualKey, KeyData(k, false));
  // Keys that type nothing send only down and up, as the keyboard does.
  if (k.character != 0)
    deliver(target, WM_CHAR, k.character, KeyData(k, false));
  deliver(target, WM_KEYUP, k.virtualKey, KeyData(k, true));
}

void PressKey(Control &control, KeyName key) {
  HWND target = KeyTarget(control);
  SetFocus(target);
  KeyMessages(target, key, SendMessageW);
  Settle();
}

void PressKeyOnWindow(Form &form, KeyName key) {
  HWND window = WindowOf(form);
  HWND focus = GetFocus();
  // Keys go to the focused window when it belongs to this form, otherwise to the form itself.
  HWND target = focus != nullptr && GetAncestor(focus, GA_ROOT) == window ? focus : window;
  // Posted, so that our loop sees them as the keyboard's: the dialog keys
  // (Tab, Enter, Escape) are the loop's to handle.
  KeyMessages(target, key, PostMessageW);
  Settle();
}

void SetCursor(Edit &edit, int position) {
  // Equal start and end put the caret at position with nothing selected; a position past the end
  // lands at the end.
  SendMessageW(WindowOf(edit), EM_SETSEL, WPARAM(position), LPARAM(position));
}

void SelectAllText(Control &control) {
  HWND target = KeyTarget(control);
  // Only an edit field (including a combo box's text field) has text to select; other controls are
  // left as they are.
  if (ClassIs(target, L"Edit"))
    SendMessageW(target, EM_SETSEL, 0, -1);
}

void ClickRow(ListBox &list, int row) {
  HWND window = WindowOf(list);
  SetFocus(window);
  RECT item{};
  // LB_GETITEMRECT gives the row's rectangle in the list's client coordinates, the same ones the
  // mouse messages take.
  SendMessageW(window, LB_GETITEMRECT, WPARAM(row), LPARAM(&item));
  const LPARAM centre = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendMessageW(window, WM_LBUTTONUP, 0, centre);
  Settle();
}

void ChooseItem(ComboBox &box, int index) {
  HWND window = WindowOf(box);
  // The list's choice, as the drop-down list reports it to the box's form.
  SendMessageW(window, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(window, CB_SETCURSEL, WPARAM(index), 0);
  // Setting the selection by message notifies no one, so the CBN_SELCHANGE the open list would
  // send is sent by hand to the box's parent.
  SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), CBN_SELCHANGE),
               LPARAM(window));
  SendMessageW(window, CB_SHOWDROPDOWN, FALSE, 0);
  Settle();
}

void Step(ScrollBar &bar, Spin spin) {
  HWND window = WindowOf(bar);
  // What the bar sends its form when an arrow is clicked.
  const WORD code = spin == Spin::Up ? SB_LINEUP : SB_LINEDOWN;
  SendMessageW(GetParent(window), WM_VSCROLL, MAKEWPARAM(code, 0), LPARAM(window));
  // SB_ENDSCROLL follows as when the mouse button is released over the arrow, so code waiting for
  // the end of scrolling runs too.
  SendMessageW(GetParent(window), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), LPARAM(window));
  Settle();
}

// ---- time passing

bool WaitFor(const std::function<bool()> &done, int timeoutMs) {
  // A negative timeout is clamped to 0, so the loop checks done and stops after one round.
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(std::max(timeoutMs, 0));
  // A thread timer wakes the loop while nothing else comes.
  const UINT_PTR wake = SetTimer(nullptr, 0, 10, nullptr);
  // met starts from a check made before the loop, so a condition already true is reported even if
  // the loop calls the predicate no more.
  bool met = done();
  platform::ui::win32::RunLoop([&] {
    met = done();
    return met || GetTickCount64() >= deadline;
  });
  KillTimer(nullptr, wake);
  return met;
}

void Wait(int ms) {
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(std::max(ms, 0));
  // What is queued now is handled even when no time is to pass: the loop
  // runs at least until work posted after it has run.
  auto reached = std::make_shared<bool>(false);
  platform::ui::PostToLoop([reached] { *reached = true; });
  const UINT_PTR wake = SetTimer(nullptr, 0, 10, nullptr);
  // Both conditions must hold: the posted marker has run, and the deadline has passed; for Wait(0)
  // only the first one matters.
  platform::ui::win32::RunLoop([&] { return *reached && GetTickCount64() >= deadline; });
  KillTimer(nullptr, wake);
}

void RunSoon(std::function<void()> work) {
  platform::ui::PostToLoop(std::move(work));
}

bool WaitExposed(Form &form) {
  HWND window = WindowOf(form);
  // A window shown but not yet painted already counts as visible here.
  return WaitFor([window] { return IsWindowVisible(window) != FALSE; });
}

bool Activate(Form &form) {
  HWND window = WindowOf(form);
  // Both calls are made because the system may refuse the foreground to this thread; the wait
  // reports whether activation took.
  SetForegroundWindow(window);
  SetActiveWindow(window);
  return WaitFor([window] { return GetActiveWindow() == window; });
}

// ---- what is on the screen

Form *ActiveModalForm() {
  HWND window = ActiveModal();
  return window == nullptr ? nullptr : FormOf(window);
}

int VisibleWindows() {
  const std::vector<HWND> windows = TopWindows();
  return int(std::count_if(windows.begin(), windows.end(),
                           [](HWND w) { return IsWindowVisible(w) != FALSE; }));
}

Rect WindowRect(Form &form) {
  RECT rect;
  GetWindowRect(WindowOf(form), &rect);
  return ToRect(rect);
}

Point OffCentre(Form &form) {
  HWND window = WindowOf(form);
  RECT frame;
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT &work = monitor.rcWork;
  // The frame's centre minus the work area's centre; a frame from 660 to 1260 on a work area from
  // 0 to 1920 gives an x of 960 minus 960, that is 0.
  return {(frame.left + frame.right) / 2 - (work.left + work.right) / 2,
          (frame.top + frame.bottom) / 2 - (work.top + work.bottom) / 2};
}

bool IsDialogOf(Form &dialog, Form &owner) {
  return GetWindow(WindowOf(dialog), GW_OWNER) == WindowOf(owner);
}

bool MenuOpen() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & GUI_INMENUMODE) != 0;
}

bool HasFocus(Control &control) {
  HWND focus = GetFocus();
  // The focus may sit in a child, as in a combo box's text field, which still counts as the
  // control's.
  return focus != nullptr && (focus == WindowOf(control) || IsChild(WindowOf(control), focus));
}

std::string Drawn(Control &control) {
  HWND window = WindowOf(control);
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the bitmap top-down, so the returned bytes start with the top row; at
  // four bytes a pixel, a 100 by 24 control gives 9600 bytes.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ before = SelectObject(dc, bitmap);
  PrintWindow(window, dc, 0);
  // Drawing may still be queued; flushing it makes the pixels complete before they are copied out.
  GdiFlush();
  std::string drawn(static_cast<const char *>(bits), size_t(width) * size_t(height) * 4);
  // The original object goes back into the context before the bitmap is deleted, as a selected
  // bitmap cannot be deleted.
  SelectObject(dc, before);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return drawn;
}

// ---- modal windows

struct Modal::Native {
  HWND window = nullptr;
};

void Modal::Press(const std::string &button, std::source_location where) {
  HWND window = native->window;
  if (!IsWindow(window))
    return Fail("the window is gone", where);
  for (HWND b : Buttons(window)) {
    // Captions are compared without mnemonics, so "はい" presses a button labelled "はい(&Y)".
    if (Plain(platform::ui::WindowText(b)) == platform::ui::Wide(button)) {
      SendMessageW(b, BM_CLICK, 0, 0);
      return;
    }
  }
  Fail("the window has no button \"" + button + "\"", where);
  // After a failed match the window is closed, so the code that opened it does not wait forever
  // for an answer.
  Close();
}

void Modal::Close() {
  if (IsWindow(native->window))
    SendMessageW(native->window, WM_CLOSE, 0, 0);
}

namespace {

Modal Seen(HWND window) {
  Modal modal;
  modal.native = std::make_shared<Modal::Native>();
  modal.native->window = window;
  modal.form = FormOf(window);
  modal.caption = Utf8(platform::ui::WindowText(window));
  if (IsBox(window)) {
    // The box's text is its one static control; its buttons follow it.
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
      if (ClassIs(child, L"Static"))
        modal.text = Utf8(platform::ui::WindowText(child));
    for (HWND b : Buttons(window))
      modal.buttons.push_back(Utf8(Plain(platform::ui::WindowText(b))));
  }
  return modal;
}

} // namespace

struct ModalAnswer::Native {
  Action action;
  HWND before = nullptr;
  std::source_location where;
  std::unique_ptr<Poller> poller;
  bool answered = false;
};

ModalAnswer::ModalAnswer(Action action, std::source_location where)
    : native_(std::make_unique<Native>()) {
  Native &n = *native_;
  n.action = std::move(action);
  // A modal already active when this is made is never answered, only one that comes after it.
  n.before = ActiveModal();
  n.where = where;
  n.poller = std::make_unique<Poller>([&n] {
    HWND window = ActiveModal();
    if (n.answered || window == nullptr || window == n.before)
      return;
    // Marked answered and stopped before the action runs, since pressing a button can run a nested
    // loop in which the timer would fire again.
    n.answered = true;
    n.poller->Stop();
    Modal modal = Seen(window);
    n.action(modal);
  });
}

ModalAnswer::~ModalAnswer() {
  // The complaint is skipped once the test has failed, so one failure is not reported twice.
  if (!native_->answered && !::testing::Test::HasFailure())
    Fail("no modal window came", native_->where);
}

bool ModalAnswer::Wait(int timeoutMs) {
  return WaitFor([this] { return native_->answered; }, timeoutMs);
}

bool ModalAnswer::Answered() const {
  return native_->answered;
}

ModalAnswer::Action ModalAnswer::Press(const std::string &button, std::source_location where) {
  // The caption and location are copied in, so the action stays valid after this call returns.
  return [button, where](Modal &modal) { modal.Press(button, where); };
}

struct NoModalGuard::Native {
  HWND before = nullptr, last = nullptr;
  std::unique_ptr<Poller> poller;
  int count = 0;
};

NoModalGuard::NoModalGuard() : native_(std::make_unique<Native>()) {
  Native &n = *native_;
  n.before = ActiveModal();
  n.poller = std::make_unique<Poller>([&n] {
    HWND window = ActiveModal();
    // last keeps one modal from being counted on each tick while its posted close waits in the
    // queue.
    if (window != nullptr && window != n.before && window != n.last) {
      n.last = window;
      ++n.count;
      // The close is posted, not sent, so it is handled by the modal's own loop once the tick has
      // returned.
      PostMessageW(window, WM_CLOSE, 0, 0);
    }
  });
}

NoModalGuard::~NoModalGuard() = default;

int NoModalGuard::Count() const {
  return native_->count;
}

struct BoxCounter::Native {
  std::set<HWND> seen;
  std::unique_ptr<Poller> poller;
  int shown = 0;
};

BoxCounter::BoxCounter() : native_(std::make_unique<Native>()) {
  Native &n = *native_;
  n.poller = std::make_unique<Poller>([&n] {
    for (HWND window : TopWindows()) {
      // The set makes each box count once however many ticks see it.
      if (!IsBox(window) || !IsWindowVisible(window) || !n.seen.insert(window).second)
        continue;
      // The first box is left for the test to handle; every later one is counted and closed, so a
      // second box shows as a count of 2.
      if (++n.shown > 1)
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
  });
}

BoxCounter::~BoxCounter() = default;

int BoxCounter::Shown() const {
  return native_->shown;
}

} // namespace driver
