#include "platform/ui/win32/Fonts.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform::ui::win32 {

namespace {

struct Face {
  std::wstring name;
  bool fixedPitch;
};

int CALLBACK CollectFace(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM list) {
  // "@" faces are the same fonts turned for vertical writing.
  if (font->lfFaceName[0] != L'@')
    reinterpret_cast<std::vector<Face> *>(list)->push_back(
        {font->lfFaceName, (font->lfPitchAndFamily & 3) == FIXED_PITCH});
  return 1;
}

// Every face that holds Japanese, as the system names them.
const std::vector<Face> &JapaneseFaces() {
  static const std::vector<Face> faces = [] {
    std::vector<Face> found;
    LOGFONTW wanted{};
    wanted.lfCharSet = SHIFTJIS_CHARSET;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, CollectFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
  }();
  return faces;
}

bool Installed(const std::wstring &name) {
  const std::vector<Face> &faces = JapaneseFaces();
  return std::any_of(faces.begin(), faces.end(), [&](const Face &f) { return f.name == name; });
}

// The designed faces, the names the same fonts go by on a system in another
// language, and the Japanese faces of the same kind that Windows and Linux
// (under Wine) ship, best first. The IPA fonts stand in for the proportional
// faces by their fixed-pitch cuts: the IPA proportional fonts draw digits a
// quarter wider, and the date and time fields were sized for half-width ones.
const std::map<std::wstring, std::vector<std::wstring>> &StandIns() {
  static const std::map<std::wstring, std::vector<std::wstring>> table{
      {L"ＭＳ Ｐゴシック",
       {L"MS PGothic", L"MS UI Gothic", L"Yu Gothic UI", L"Meiryo UI", L"メイリオ", L"Meiryo",
        L"IPAGothic", L"IPAゴシック", L"Noto Sans CJK JP", L"VL PGothic"}},
      {L"ＭＳ ゴシック",
       {L"MS Gothic", L"BIZ UDGothic", L"IPAGothic", L"IPAゴシック", L"Noto Sans Mono CJK JP",
        L"VL Gothic"}},
      {L"ＭＳ Ｐ明朝",
       {L"MS PMincho", L"Yu Mincho", L"游明朝", L"IPAMincho", L"IPA明朝", L"Noto Serif CJK JP"}},
      {L"ＭＳ 明朝", {L"MS Mincho", L"BIZ UDMincho", L"IPAMincho", L"IPA明朝"}},
  };
  return table;
}

bool FixedPitchDesign(const std::wstring &designed) {
  return designed == L"ＭＳ ゴシック" || designed == L"ＭＳ 明朝";
}

HFONT CreateFace(const std::wstring &face, LONG height, bool fixedPitch) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = fixedPitch ? FIXED_PITCH : VARIABLE_PITCH;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// True when every character of `text` has a glyph in `font` itself.
bool Shows(HFONT font, const wchar_t *text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, font);
  const int length = lstrlenW(text);
  std::vector<WORD> glyphs(size_t(length), 0);
  const DWORD converted =
      GetGlyphIndicesW(screen, text, length, glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
  return converted == DWORD(length) &&
         std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
}

// How far a full-width character of `font` moves the pen, in pixels.
int FullWidthAdvance(HFONT font) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, L"時", 1, &size);
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
  return int(size.cx);
}

} // namespace

std::wstring InstalledFace(const std::wstring &designed) {
  if (Installed(designed))
    return designed;
  if (const auto standIns = StandIns().find(designed); standIns != StandIns().end())
    for (const std::wstring &name : standIns->second)
      if (Installed(name))
        return name;
  const bool fixed = FixedPitchDesign(designed);
  const std::vector<Face> &faces = JapaneseFaces();
  const auto same = std::find_if(faces.begin(), faces.end(),
                                 [fixed](const Face &f) { return f.fixedPitch == fixed; });
  if (same != faces.end())
    return same->name;
  return faces.empty() ? designed : faces.front().name;
}

HFONT CreateDesignedFont(const std::wstring &designed, int charHeight, UINT dpi) {
  const std::wstring face = InstalledFace(designed);
  const bool fixedPitch = FixedPitchDesign(designed);
  const int height = MulDiv(charHeight, int(dpi), 96);
  // A negative height is the characters' own height, without the leading.
  HFONT font = CreateFace(face, -height, fixedPitch);
  // The windows were laid out in the designed faces, whose full-width
  // characters are exactly as wide as they are tall. A stand-in's may come
  // out a pixel wider once hinted (IPA Mincho at 13 pixels: 14), and a line
  // of twenty of them then runs out of its window: the stand-in is taken a
  // pixel smaller until they fit, a quarter smaller at the most.
  for (int smaller = height - 1;
       font != nullptr && smaller >= height * 3 / 4 && FullWidthAdvance(font) > height; --smaller) {
    DeleteObject(font);
    font = CreateFace(face, -smaller, fixedPitch);
  }
  return font;
}

HFONT CreateMessageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (font != nullptr && Shows(font, L"変更を保存しますか"))
      return font;
    if (font != nullptr)
      DeleteObject(font);
    const LONG height = metrics.lfMessageFont.lfHeight;
    return CreateFace(InstalledFace(L"ＭＳ Ｐゴシック"), height, false);
  }
  return CreateDesignedFont(L"ＭＳ Ｐゴシック", 12, dpi);
}

} // namespace platform::ui::win32
