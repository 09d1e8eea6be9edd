/*
 * Gives a surface a sorting group and a child mask shaped by its sprite, then places stains as
 * children of the surface. Awake sets up or reuses both, and AddSplat sets each stain to show
 * inside or outside the mask. One queue, shared by all surfaces, bounds the number of stains.
 */
#include "objects/splatter.h"

#include <deque>

#include "platform/core/core.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_mask.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

namespace {
// Every stain placed and maybe still about, oldest first (those faded away read as none).
std::deque<Ref<GameObject>>& PlacedStains() {
  static std::deque<Ref<GameObject>> placed;
  return placed;
}
}  // namespace

void Splatter::Awake() {
  SortingGroup* group = GetComponent<SortingGroup>();
  if (!group) group = gameObject()->AddComponent<SortingGroup>();
  group->sortingOrder = _sortingOrder;
  _sortingGroup = group;

  // A copy of a live surface brings its mask along; reuse it rather than stack a second.
  SpriteMask* mask = nullptr;
  for (Transform* ch : transform()->children())
    if (ch->gameObject()->name() == "Mask")
      if ((mask = ch->gameObject()->GetComponent<SpriteMask>())) break;
  if (!mask) {
    GameObject* go = scene().CreateObject("Mask", transform());
    mask = go->AddComponent<SpriteMask>();
  }
  // Without a sprite of its own, the surface is masked as a square.
  const SpriteRenderer* own = GetComponent<SpriteRenderer>();
  mask->sprite = own && own->sprite ? own->sprite : Sprites::Get("Square");
  if (!mask->sprite) mask->sprite = Sprites::Square();
  Transform* t = mask->transform();
  bool unset = _customScale.Magnitude() < 0.00001f;
  t->SetLocalScale(unset ? Vec3{1, 1, 1} : _customScale);
  t->SetLocalPosition({0, 0, 0});
  t->SetRotation(transform()->rotation());
  _spriteMask = mask;
}

GameObject* Splatter::AddSplat(const GameObject* stainTemplate, Vec2 point) {
  if (!stainTemplate) return nullptr;
  float r = Random::Range(0.0f, 360.0f);
  std::deque<Ref<GameObject>>& placed = PlacedStains();
  while (!placed.empty() && !placed.front()) placed.pop_front();
  // The front entry is live here, as empty ones were just dropped; those behind it still count. At
  // 3000 entries the oldest goes, leaving 2999 before the new one is added. It may lie on another
  // surface, so its own scene destroys it.
  if (static_cast<int>(placed.size()) >= kMostStains) {
    if (GameObject* oldest = placed.front().get()) oldest->scene().Destroy(oldest);
    placed.pop_front();
  }
  GameObject* stain = scene().Instantiate(stainTemplate, {point.x, point.y, zOffset}, r, transform());
  if (!stain) return nullptr;
  placed.emplace_back(stain);
  // Only a renderer on the stain's own object is masked, not one on a child.
  if (auto* sr = stain->GetComponent<SpriteRenderer>())
    sr->maskInteraction =
        _visibleInside ? SpriteMaskInteraction::VisibleInsideMask : SpriteMaskInteraction::VisibleOutsideMask;
  return stain;
}
