#pragma once
// A message box of our own for the error box and the questions. The system's
// MessageBoxW labels its buttons in the system's display language ("Yes",
// "Cancel" on an English Windows); these boxes say はい, いいえ and キャンセル
// on every Windows. Modal to the whole program through our own loop, so the
// clock goes on ticking behind them.
#include <windows.h>

#include <string>
#include <vector>

namespace platform::ui::win32 {

enum class BoxIcon { Stop, Question, Warning };

struct BoxButtons {
  std::vector<std::wstring> captions;
  int defaultButton = 0; // pressed by Enter, focused at first
  int cancelButton = 0;  // what closing the box or Escape means
};

// Shows the box centred on `owner` (or on the screen when there is none) and
// returns the index of the button pressed; cancelButton when the box was
// closed or the program ended meanwhile.
int ShowBox(HWND owner, const std::wstring &caption, const std::wstring &text, BoxIcon icon,
            const BoxButtons &buttons);

} // namespace platform::ui::win32
