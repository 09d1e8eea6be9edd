/*
 * Adds picture, body and collider components to a template's object, handing each back for further
 * tuning, and looks up sound clips by name.
 */
#include "content/template_parts.h"

#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

SpriteRenderer* StretchedLook(GameObject* go, const char* sprite, Vec2 size, Color fallback, int order) {
  auto* r = go->AddComponent<SpriteRenderer>();
  const Sprite* s = Sprites::Get(sprite);
  r->sprite = s ? s : Sprites::Square();
  if (!s) r->color = fallback;
  r->drawMode = SpriteDrawMode::Sliced;
  r->size = size;
  r->sortingOrder = order;
  return r;
}

SpriteRenderer* OwnSizeLook(GameObject* go, const char* sprite, Vec2 size, Color fallback, int order) {
  auto* r = go->AddComponent<SpriteRenderer>();
  const Sprite* s = Sprites::Get(sprite);
  r->sprite = s ? s : Sprites::Square();
  // Found art skips the sliced mode and `size`, which would stretch it; the square needs both to
  // fill the box.
  if (!s) {
    r->color = fallback;
    r->drawMode = SpriteDrawMode::Sliced;
    r->size = size;
  }
  r->sortingOrder = order;
  return r;
}

Rigidbody2D* DynamicBody(GameObject* go) {
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  return rb;
}

BoxCollider2D* Box(GameObject* go, Vec2 size, Vec2 offset, float density) {
  auto* c = go->AddComponent<BoxCollider2D>();
  c->SetSize(size);
  c->SetOffset(offset);
  c->SetDensity(density);
  return c;
}

std::vector<Audio::Clip> SoundClips(const std::vector<const char*>& names) {
  std::vector<Audio::Clip> clips;
  for (const char* n : names)
    if (auto c = AudioClips::Get(n)) clips.push_back(std::move(c));
  return clips;
}

std::vector<Audio::Clip> SoundClips(std::initializer_list<const char*> names) {
  // The explicit vector selects the other overload; passing `names` itself would call this one
  // again without end.
  return SoundClips(std::vector<const char*>(names));
}

std::vector<Audio::Clip> CutSounds() { return SoundClips({"blade_slice", "blade_stab"}); }

}  // namespace content
