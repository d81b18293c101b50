// The designed fonts on Windows: where a stand-in draws a designed face, a
// line of full-width characters is no wider than the layout gave it, nor
// much narrower.
#include "platform/ui/win32/Fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ui::win32::CreateDesignedFont;

// The About box's longest line: twenty-one full-width characters.
const std::wstring kLine = L"時刻を決めてプログラムを起動する小さな時計";

LONG LineWidth(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, kLine.c_str(), int(kLine.size()), &size);
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
  return size.cx;
}

struct Case {
  const wchar_t *face;
  int charHeight;
  UINT dpi;
};

TEST(DesignedFontTest, FullWidthLineFitsTheLayout) {
  const Case cases[] = {
      {L"ＭＳ 明朝", 13, 96},      {L"ＭＳ 明朝", 15, 96},     {L"ＭＳ Ｐ明朝", 13, 96},
      {L"ＭＳ ゴシック", 12, 96},  {L"ＭＳ ゴシック", 15, 96}, {L"ＭＳ Ｐゴシック", 12, 96},
      {L"ＭＳ Ｐゴシック", 9, 96}, {L"ＭＳ 明朝", 13, 144},    {L"ＭＳ Ｐゴシック", 12, 192},
  };
  for (const Case &c : cases) {
    HFONT font = CreateDesignedFont(c.face, c.charHeight, c.dpi);
    ASSERT_NE(font, nullptr);
    const LONG width = LineWidth(font);
    DeleteObject(font);
    // Each character as wide as the designed face's: its height in pixels.
    const LONG designed = LONG(kLine.size()) * MulDiv(c.charHeight, int(c.dpi), 96);
    const LONG least = LONG(kLine.size()) * (MulDiv(c.charHeight, int(c.dpi), 96) * 3 / 4);
    EXPECT_LE(width, designed) << c.charHeight << " px at " << c.dpi << " DPI";
    EXPECT_GE(width, least) << c.charHeight << " px at " << c.dpi << " DPI";
  }
}

} // namespace
