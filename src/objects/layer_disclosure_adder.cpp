#include "objects/layer_disclosure_adder.h"

#include <string>

#include "creatures/body_part.h"
#include "objects/layer_disclosure.h"
#include "platform/core/core.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"

using namespace ry;

namespace {

const char* const kLayerNames[] = {"Bruise", "Meat", "Bone"};
const char* const kLayerSuffixes[] = {"_bruise", "_meat", "_bone"};

// The layer's own art (person_<part>_meat, on the skin's canvas and pivot) when there is
// one, else the skin itself, tinted.
const Sprite* LayerSprite(const Sprite* skin, int j) {
  if (!skin) return nullptr;
  const Sprite* own = Sprites::Get(skin->name() + kLayerSuffixes[j]);
  return own ? own : skin;
}

}  // namespace

void LayerDisclosureAdder::AddLayers() {
  Scene& s = gameObject()->scene();
  for (BodyPart* part : GetComponentsInChildren<BodyPart>(true)) {
    GameObject* go = part->gameObject();
    LayerDisclosure* disclosure = go->GetComponent<LayerDisclosure>();
    if (!disclosure) disclosure = go->AddComponent<LayerDisclosure>();
    disclosure->_discloseMask = DiscloseMaskTemplate;
    disclosure->_layers.assign(3, nullptr);

    SpriteRenderer* skin = go->GetComponentInChildren<SpriteRenderer>(true);
    if (!skin) continue;
    // The layers sit beside the skin. A skin drawn by the part's own object has them as
    // children, so they move with the part.
    GameObject* skinObject = skin->gameObject();
    bool onPart = skinObject == go;
    Transform* parent = onPart ? go->transform() : skinObject->transform()->parent();
    for (int j = 0; j < 3; ++j) {
      GameObject* layer = s.CreateObject(kLayerNames[j], parent);
      if (onPart) {
        layer->transform()->SetLocalPosition({});
        layer->transform()->SetLocalRotation(0);
      } else {
        layer->transform()->SetLocalScale(skinObject->transform()->localScale());
        layer->transform()->SetPositionAndRotation(skinObject->transform()->position(), skinObject->transform()->rotation());
      }
      auto* r = layer->AddComponent<SpriteRenderer>(LayerSprite(skin->sprite, j));
      r->material = skin->material;
      r->color = j < static_cast<int>(Colors.size()) ? Colors[static_cast<size_t>(j)] : Color{1, 1, 1, 1};
      r->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
      r->flipX = skin->flipX;
      r->sortingOrder = skin->sortingOrder + 10 * (j + 1);
      layer->AddComponent<SortingGroup>(r->sortingOrder);
      disclosure->_layers[static_cast<size_t>(j)] = r;
    }
    // Behind its new layers among its siblings.
    if (Transform* p = go->transform()->parent()) go->transform()->SetSiblingIndex(p->childCount() - 1);
  }
}
