/*
 * Turns impacts into grades, wound masks and events. Collisions are graded here, while other
 * callers bring their own grade; both meet in Disclose, which spends the allowance set in Awake
 * before telling the listeners.
 */
#include "objects/layer_disclosure.h"

#include "creatures/wound_hooks.h"
#include "options/option_values.h"
#include "platform/core/core.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

// With t = 90, 95 gives 3, 50 gives 2, 35 gives 1 and exactly 30 gives 0.
int LayerDisclosure::Grade(float m, float t) {
  if (m > t) return 3;
  if (m > t * 0.5f) return 2;
  if (m > t / 3) return 1;
  return 0;
}

void LayerDisclosure::InstallHooks() {
  WoundHooks::Subscribe = [](GameObject* go, WoundHooks::Listener f) {
    LayerDisclosure* d = go ? go->GetComponent<LayerDisclosure>() : nullptr;
    // Ids count up from 0, so -1 cannot match a real subscription.
    return d ? d->OnDisclose.Add(std::move(f)) : -1;
  };
  WoundHooks::Unsubscribe = [](GameObject* go, int id) {
    if (LayerDisclosure* d = go ? go->GetComponent<LayerDisclosure>() : nullptr) d->OnDisclose.Remove(id);
  };
}

void LayerDisclosure::Awake() {
  _limit = static_cast<int>(OptionValues::MaxImpactStainsPerObject);
  _toughness = OptionValues::BodyPartsToughness * (IsFoot ? 10.0f : 1.0f);
}

void LayerDisclosure::OnCollisionEnter2D(const Collision2D& collision) {
  ImpactListener::OnCollisionEnter2D(collision);
  Disclose(Grade(_magnitude, _toughness), _closestPoint);
}

void LayerDisclosure::Disclose(int level, Vec2 point) {
  // PlaceWoundMask reads this field, so a point measured elsewhere must be stored first.
  _closestPoint = point;
  if (level >= 2 && _limit >= 1) {
    --_limit;
    PlaceWoundMask();
  }
  if (!OnDisclose.empty()) OnDisclose.Raise(level, point);
}

// Inside the meat layer, and so inside its sorting group: the mask reveals that layer only.
void LayerDisclosure::PlaceWoundMask() {
  GameObject* mask = _discloseMask.get();
  SpriteRenderer* meat = _layers.size() > 1 ? _layers[1].get() : nullptr;
  if (!mask || !meat) return;
  float r = Random::Range(0.0f, 360.0f);
  scene().Instantiate(mask, {_closestPoint.x, _closestPoint.y, 0}, r, meat->transform());
}
