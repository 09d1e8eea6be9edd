#include "platform/ui/ui_query.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_system.h"

namespace ry {

namespace {
UiSystem* SystemOf(Scene* scene) {
  if (!scene) scene = Scene::Current();
  return scene ? scene->FindService<UiSystem>() : nullptr;
}
}  // namespace

std::vector<UiElementInfo> UiQuery::ActiveElements(Scene* scene) {
  std::vector<UiElementInfo> out;
  UiSystem* ui = SystemOf(scene);
  if (!ui) return out;
  ui->Layout();
  for (const auto& e : ui->elements())
    if (RectTransform* rt = e.rect.get()) out.push_back({rt->gameObject()->name(), e.screen});
  return out;
}

namespace {
// Moves the scroll view around `rt` so that `screen` (its rectangle) comes into view, as a
// player scrolls to a control before pressing it. True when the view moved.
bool ScrollIntoView(RectTransform* rt, const UiRect& screen) {
  ScrollRect* view = rt->gameObject()->GetComponentInParent<ScrollRect>();
  RectTransform* content = view ? view->content.get() : nullptr;
  RectTransform* viewRt = view ? view->GetComponent<RectTransform>() : nullptr;
  if (!content || !viewRt || viewRt->scale() <= 0) return false;
  const UiRect& v = viewRt->screenRect();
  float by = 0;  // screen pixels to move the content up
  if (screen.bottom() > v.bottom()) by = screen.bottom() - v.bottom();
  else if (screen.y < v.y) by = screen.y - v.y;
  if (by == 0) return false;
  content->anchoredPosition.y += by / viewRt->scale();
  return true;
}
}  // namespace

std::optional<Vec2> UiQuery::FindElementCenter(const std::string& name, Scene* scene) {
  UiSystem* ui = SystemOf(scene);
  if (!ui) return std::nullopt;
  ui->Layout();
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (const auto& e : ui->elements()) {
      RectTransform* rt = e.rect.get();
      if (!rt || rt->gameObject()->name() != name) continue;
      UiRect visible = e.screen.Intersect(e.clip);
      if (!visible.empty()) return visible.center();
      // Scrolled out of sight: scroll to it, then press where it shows.
      if (attempt == 0 && ScrollIntoView(rt, e.screen)) break;
      return e.screen.center();
    }
    ui->Layout();
  }
  return std::nullopt;
}

}  // namespace ry
