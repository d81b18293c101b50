#pragma once
// The plain values the windows hand the form library: places, sizes, fonts,
// colours and handlers. No toolkit owns them; each toolkit maps them to its own.
#include <functional>
#include <string>

namespace platform::ui {

// What a control or a form runs when the user (or a change) asks it to.
// Every handler runs through Dispatch (Dispatch.h).
using Handler = std::function<void()>;

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point &) const = default;
};

// In pixels at 96 dots per inch; a toolkit scales them for its screen.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect &) const = default;
};

// A font asked for by its face name (the Japanese names of the design, mapped
// by the toolkit to a font that the system has), with the height of its
// characters in pixels, without the internal leading.
struct Font {
  std::string face; // UTF-8
  int charHeight = 0;
  bool operator==(const Font &) const = default;
};

// The few colours the windows name.
enum class Colour {
  Black,     // text in black whatever the theme
  ButtonFace // the face colour of a button, as a background
};

} // namespace platform::ui
