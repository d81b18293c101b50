#pragma once
// What the Windows toolkit keeps behind the form library's interface: the
// window handles of the application, each form and each control. For the
// toolkit's own files and for tests that look at the windows themselves; the
// windows of the program never include it.
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timer.h"

#include "platform/ui/win32/Modality.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

struct Application::Native {
  // A hidden window that runs what PostToLoop hands it, in whatever loop
  // runs then: ours, or one of the system's (a menu, the file dialog).
  HWND loopWindow = nullptr;
  std::deque<std::function<void()>> posted;
  bool mainClosed = false;
};

struct Form::Native {
  Form *form = nullptr;
  HWND window = nullptr;
  // Sizes and places as designed, in pixels at 96 DPI.
  int clientWidth = 0, clientHeight = 0;
  std::optional<Point> place;
  bool centre = false, centred = false, keepOnScreen = false;
  std::optional<Font> font;
  std::optional<MainMenu> menu;
  HMENU menuHandle = nullptr;
  std::vector<Handler> menuHandlers; // by command id - kFirstMenuId
  bool dressed = false;              // fonts given and the menu made
  UINT dpi = 96;
  Control *activeControl = nullptr;
  HWND savedFocus = nullptr;
  bool modal = false; // set while ShowModal runs
  win32::Modality *modality = nullptr;
  bool releaseAfterModal = false;
  int nextControlId = 1000;
  // The fonts made for this form's controls at its present DPI.
  std::map<std::pair<std::string, int>, HFONT> fonts;

  int Scale(int value) const { return MulDiv(value, int(dpi), 96); }
  HFONT FontFor(const Font &font);
  void FreeFonts();
  // Gives every control its font and place at the present DPI.
  void Dress();
  // The window's size (and place, when set) from the design at dpi.
  void ApplyGeometry();
  void MoveOntoScreen();
};

struct Control::Native {
  HWND window = nullptr;
  Rect bounds;             // as designed
  bool sizeToText = false; // a label: as large as its caption
  std::optional<Font> font;
  bool blackText = false; // SetFontColour(Colour::Black)
  Panel::Bevel bevel = Panel::Bevel::None;
  std::wstring text;   // a label's or a panel's caption as shown
  std::string picture; // a picture's resource name
  HICON icon = nullptr;
  // Set while the program itself changes what the control shows: the
  // system's notifications of it are no user's doing.
  bool showing = false;
};

struct Timer::Native {
  // Expires with the timer: an expiry or a handler that outlives it sees so.
  std::shared_ptr<char> alive = std::make_shared<char>();
  bool enabled = false;
  bool running = false; // its handler runs (and may wait in a modal loop)
  std::function<int()> nextDelay;
};

// The form a window belongs to, or nullptr.
Form *FormOf(HWND window);
// The control a child window belongs to, or nullptr.
Control *ControlOf(HWND window);

// Text for the wide calls.
std::wstring Wide(std::string_view utf8);
std::wstring Wide(const std::u16string &text);
std::u16string Utf16(const std::wstring &text);
// A control's text as the system holds it.
std::wstring WindowText(HWND window);

// A control's notification (WM_COMMAND) and a scroll bar's move (WM_VSCROLL),
// reported to the form the control sits on.
void ControlNotified(Control &control, WORD code);
void ControlScrolled(Control &control, WORD code);

// Controls made before their form was first shown get their fonts then.
void DressControl(Control &control);

} // namespace platform::ui
