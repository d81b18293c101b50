// What every toolkit's form shares: its handlers run through the dispatch,
// it owns its controls and timers, and guarded references see it go.
#include "platform/ui/Form.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dispatch.h"

#include <algorithm>

namespace platform::ui {

void Form::Showing() {
  Dispatch([this] { FormShow(); });
}

bool Form::CloseQuery() {
  bool allow = true;
  const bool ok = Dispatch([this, &allow] { FormClose(allow); });
  return ok && allow;
}

void Form::ReturnKey() {
  Dispatch([this] { FormReturnKey(); });
}

void Form::Adopt(Component *component) {
  components_.push_back(component);
}

void Form::Forget(Component *component) {
  std::erase(components_, component);
}

Point PlaceInside(const Rect &frame, const Rect &area) {
  Point place{frame.x, frame.y};
  const int right = frame.x + frame.width, bottom = frame.y + frame.height;
  const int areaRight = area.x + area.width, areaBottom = area.y + area.height;
  if (right > areaRight)
    place.x -= right - areaRight;
  if (bottom > areaBottom)
    place.y -= bottom - areaBottom;
  place.x = std::max(place.x, area.x);
  place.y = std::max(place.y, area.y);
  return place;
}

} // namespace platform::ui
