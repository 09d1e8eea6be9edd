// Templates of the blood and gore effects: wound masks, the blood stream an open wound
// places, the blood burst of a hard hit, stains, and debris pieces.
#pragma once
#include <vector>

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

class Splatter;

namespace content {

struct EffectTemplates {
  ry::GameObject* woundMask = nullptr;    // a sprite mask opening the meat layer
  ry::GameObject* bloodStream = nullptr;  // looping drops from an open wound
  ry::GameObject* bloodBurst = nullptr;   // one spray of drops, gone when they have landed
  std::vector<ry::GameObject*> stains;    // tagged "Splat", fade away
  std::vector<ry::GameObject*> gore;      // layer "Garbage", shrink away, stain what they hit
};

// Builds the effect templates (kept out of play).
EffectTemplates MakeEffectTemplates(ry::Scene& scene);

// Makes `go` take stains, clipped to its drawn sprite: a sliced (stretched) sprite gets a
// mask scaled to its drawn size, an object without a sprite the unit square scaled by
// `size`. `sortingOrder` is where the object and its stains draw as one unit.
Splatter* AddSplatter(ry::GameObject* go, int sortingOrder, float sizeX = 1, float sizeY = 1);

}  // namespace content
