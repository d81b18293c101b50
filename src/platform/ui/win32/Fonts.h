#pragma once
// The designed fonts on Windows. The windows ask for the faces they were drawn
// with (ＭＳ Ｐゴシック, ＭＳ Ｐ明朝, ...); where the system lacks one, a Japanese
// face of the same kind that it does have stands in, so that no text is ever
// drawn as boxes, whatever the system's language.
#include <windows.h>

#include <string>

namespace platform::ui::win32 {

// The face to ask for in place of `designed`: itself when installed, else the
// first installed of its known stand-ins, else any installed Japanese face of
// the same pitch, else `designed` (the font mapper then picks by character set).
std::wstring InstalledFace(const std::wstring &designed);

// The font `designed` with characters `charHeight` pixels tall at 96 DPI,
// scaled to `dpi`. The caller deletes it.
HFONT CreateDesignedFont(const std::wstring &designed, int charHeight, UINT dpi);

// The system's font for message boxes at `dpi` when it shows Japanese;
// otherwise its size in the Japanese stand-in of ＭＳ Ｐゴシック.
HFONT CreateMessageFont(UINT dpi);

} // namespace platform::ui::win32
