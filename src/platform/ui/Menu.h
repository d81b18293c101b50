#pragma once
// A form's main menu: a bar of menus, each a list of items. Names are the
// design's control names; captions are UTF-8.
#include "platform/ui/Types.h"

#include <string>
#include <vector>

namespace platform::ui {

struct MenuItem {
  std::string name;
  std::string caption;
  // Runs once the menu has closed, never from inside it, so that a modal
  // box it opens does not sit on an open menu.
  Handler OnClick;
};

struct Menu {
  std::string name;
  std::string caption;
  std::vector<MenuItem> items;
};

struct MainMenu {
  std::string name;
  std::vector<Menu> menus;
};

} // namespace platform::ui
