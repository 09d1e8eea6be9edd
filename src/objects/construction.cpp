#include "objects/construction.h"

#include <vector>

#include "platform/core/core.h"

using namespace ry;

GameObject* Construction::Of(GameObject* thing) {
  if (!thing) return nullptr;
  GameObject* top = thing->transform()->root()->gameObject();
  return top->GetComponent<Construction>() ? top : nullptr;
}

GameObject* Construction::Join(GameObject* thing, GameObject* group) {
  if (!thing) return group;
  Transform* top = thing->transform()->root();
  if (group && top == group->transform()) return group;  // already in it
  if (GameObject* other = Of(thing)) {
    if (!group) return other;
    // Two constructions welded together become one.
    std::vector<Transform*> pieces = other->transform()->children();
    for (Transform* piece : pieces) piece->SetParent(group->transform(), true);
    other->scene().Destroy(other);
    return group;
  }
  if (!group) {
    // Placed where its first piece is, so it reads in the scene as being there.
    group = thing->scene().CreateObject(kName);
    Vec3 at = top->position();
    group->transform()->SetPosition({at.x, at.y, 0});
    group->AddComponent<Construction>();
  }
  top->SetParent(group->transform(), true);
  return group;
}

void Construction::LateUpdate() {
  if (transform()->childCount() == 0 && !gameObject()->isDestroying()) scene().Destroy(gameObject());
}
