#include "platform/ui/ui_query.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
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

std::optional<Vec2> UiQuery::FindElementCenter(const std::string& name, Scene* scene) {
  UiSystem* ui = SystemOf(scene);
  if (!ui) return std::nullopt;
  ui->Layout();
  for (const auto& e : ui->elements()) {
    RectTransform* rt = e.rect.get();
    if (!rt || rt->gameObject()->name() != name) continue;
    UiRect visible = e.screen.Intersect(e.clip);
    return visible.empty() ? e.screen.center() : visible.center();
  }
  return std::nullopt;
}

}  // namespace ry
