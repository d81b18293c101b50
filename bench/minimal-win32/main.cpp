// A window that shows hh:mm:ss from a 100 ms timer: the least a Win32 clock
// can cost, measured beside the Windows build under the same Wine. Its client
// area is 190 x 62 with the window's top-left corner at 0, 650.
#include <windows.h>

#include <cwchar>

namespace {

constexpr UINT_PTR kTick = 1;

LRESULT CALLBACK ClockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_TIMER:
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  case WM_PAINT: {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t text[16];
    const int length =
        std::swprintf(text, 16, L"%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW type{};
  type.lpfnWndProc = ClockProc;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = L"MinimalClock";
  RegisterClassW(&type);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, 190, 62};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window =
      CreateWindowW(L"MinimalClock", L"\u6642\u8a08", style, 0, 650, frame.right - frame.left,
                    frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  SetTimer(window, kTick, 100, nullptr);
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
