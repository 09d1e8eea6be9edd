// Questions automation asks of the UI: what is shown where (the --dump "ui" section) and
// where to press to click an element by name (the script's "click" verb). Both lay the
// UI out first, so they answer for the UI as it is now.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_types.h"

namespace ry {

class Scene;

struct UiElementInfo {
  std::string name;
  UiRect rect;  // screen pixels [x, y, w, h], origin top-left
};

class UiQuery {
 public:
  // Every active UI element with a RectTransform under a visible canvas, in drawing
  // order. Empty when the scene has no UI system.
  static std::vector<UiElementInfo> ActiveElements(Scene* scene = nullptr);
  // The centre of the first active element with that name (of its part inside the
  // scroll views around it, when some is visible), or none. An element scrolled wholly out
  // of sight is scrolled into view first, as a player would before pressing it.
  static std::optional<Vec2> FindElementCenter(const std::string& name, Scene* scene = nullptr);
};

}  // namespace ry
