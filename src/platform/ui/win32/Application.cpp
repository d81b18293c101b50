// The application object over the Win32 API.
#include "platform/ui/Application.h"

#include "platform/ui/Form.h"
#include "platform/ui/Loop.h"
#include "platform/ui/Text.h"
#include "platform/ui/win32/Box.h"
#include "platform/ui/win32/MessageLoop.h"
#include "platform/ui/win32/Native.h"

#include <cassert>
#include <cwctype>

namespace platform::ui {

namespace {

// The one live application: set at the end of the constructor and cleared in the destructor.
// Instance and the loop window's procedure reach the native state through it.
Application *instance = nullptr;
// The message posted to the hidden loop window for each piece of work PostToLoop queues. It lies
// in the WM_APP range, which the system leaves to programs.
constexpr UINT kRunPosted = WM_APP + 1;

LRESULT CALLBACK LoopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Each kRunPosted message runs at most one queued item, the oldest, and PostToLoop posts one
  // message per item. A message that comes when there is no application, or when the queue is
  // empty, does nothing.
  if (message == kRunPosted && instance != nullptr) {
    auto &posted = instance->GetNative().posted;
    if (!posted.empty()) {
      // The work is moved out and popped before it runs, so work that posts more work, or runs a
      // loop of its own, finds the queue already without it.
      const std::function<void()> work = std::move(posted.front());
      posted.pop_front();
      work();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// "C:\Tools\PLANDREL.EXE" -> "Plandrel".
std::string TitleFromModule() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
  std::wstring name(path, length);
  // When the path has no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole
  // name is kept.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  // "PLANDREL.EXE" becomes "PLANDREL" here, and the loop below makes it "Plandrel".
  name = name.substr(0, name.find(L'.'));
  for (size_t i = 0; i < name.size(); ++i)
    name[i] = wchar_t(i == 0 ? std::towupper(name[i]) : std::towlower(name[i]));
  const std::optional<std::string> utf8 = Utf16ToUtf8(Utf16(name));
  // The title is empty when the name cannot be converted to UTF-8.
  return utf8.value_or("");
}

} // namespace

Application::Application(int &argc, char **argv) : native_(std::make_unique<Native>()) {
  (void)argc;
  (void)argv;
  title_ = TitleFromModule();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = LoopWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"PlandrelLoop";
  RegisterClassExW(&windowClass);
  // A message-only window (parent HWND_MESSAGE): it is never shown and only receives the posted
  // work messages.
  native_->loopWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  instance = this;
}

Application::~Application() {
  DestroyForms();
  DestroyWindow(native_->loopWindow);
  instance = nullptr;
}

Application &Application::Instance() {
  assert(instance != nullptr);
  return *instance;
}

void Application::ShowError(const std::string &message) {
  HWND owner = GetActiveWindow();
  win32::ShowBox(owner, Wide(title_), Wide(message + "."), win32::BoxIcon::Stop, {{L"OK"}, 0, 0});
}

void Application::RunMessageLoop() {
  // The loop runs until EndMessageLoop marks the main form closed.
  win32::RunLoop([this] { return native_->mainClosed; });
}

// Ends the running loops without marking the main form closed, unlike EndMessageLoop.
void Application::EndLoops() {
  win32::EndLoops();
}

void Application::EndMessageLoop() {
  native_->mainClosed = true;
  win32::EndLoops();
}

// Callable from any code on this thread; the work runs later, one item per posted message, in the
// order posted.
void PostToLoop(std::function<void()> work) {
  Application::Native &n = Application::Instance().GetNative();
  n.posted.push_back(std::move(work));
  PostMessageW(n.loopWindow, kRunPosted, 0, 0);
}

} // namespace platform::ui
