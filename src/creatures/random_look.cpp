/*
 * Turns one clothes colour into a repeatable look. The colour is hashed, four indices are drawn
 * from the hash, and ApplyLook writes the matching colours and sprites to the renderers. An empty
 * list leaves its feature as the template drew it.
 */
#include "creatures/random_look.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "creatures/human.h"
#include "options/option_values.h"
#include "platform/core/core.h"
#include "platform/render/sprite.h"

using namespace ry;

namespace {
// A well-mixed number from a colour's channels (a float's bits through a hash).
uint64_t Mix(Color c) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (float v : {c.r, c.g, c.b}) {
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof v);
    // Copies the exact bits, so the smallest channel difference changes the hash. Alpha is not
    // mixed in.
    std::memcpy(&bits, &v, sizeof bits);
    h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  return h;
}

size_t Take(uint64_t& h, size_t n) {
  if (n == 0) return 0;
  size_t k = static_cast<size_t>(h % n);
  // Dividing removes the part just used, so the next draw sees fresh digits: 17 with n = 5 gives 2
  // and leaves 3 to be mixed on.
  h /= n;
  h ^= h << 13;
  return k;
}
}  // namespace

RandomLook::Choice RandomLook::ChoiceFor(Color seed, size_t tones, size_t hairColors, size_t hairStyles,
                                         size_t faces) {
  uint64_t h = Mix(seed);
  Choice c;
  // The draws share h, so their order and the list sizes matter: a longer tone list also changes
  // the hair and face picked.
  c.skinTone = Take(h, tones);
  c.hairColor = Take(h, hairColors);
  c.hairStyle = Take(h, hairStyles);
  c.face = Take(h, faces);
  return c;
}

void RandomLook::Awake() { ApplyLook(); }

void RandomLook::ApplyLook() {
  const SpriteRenderer* seed = _def._clothesSeed.get();
  _choice = ChoiceFor(seed ? seed->color : Color{0.5f, 0.5f, 0.5f, 1}, _def._skinTones.size(), _def._hairColors.size(),
                      _def._hairStyles.size(), _def._faces.size());
  if (!_def._skinTones.empty()) {
    Color tone = _def._skinTones[_choice.skinTone];
    Color far{tone.r * _def._farShade, tone.g * _def._farShade, tone.b * _def._farShade, tone.a};
    for (auto& r : _def._nearSkin)
      if (SpriteRenderer* s = r.get()) s->color = tone;
    for (auto& r : _def._farSkin)
      if (SpriteRenderer* s = r.get()) s->color = far;
  }
  if (SpriteRenderer* hair = _def._hair.get()) {
    if (!_def._hairColors.empty()) hair->color = _def._hairColors[_choice.hairColor];
    if (!_def._hairStyles.empty()) {
      const std::string& style = _def._hairStyles[_choice.hairStyle];
      const Sprite* s = style.empty() ? nullptr : Sprites::Get(style);
      if (s) hair->sprite = s;
      // Enabling as well as disabling lets a second ApplyLook bring hair back after a bald choice.
      hair->SetEnabled(!style.empty());
    }
  }
  if (SpriteRenderer* face = _def._face.get(); face && !_def._faces.empty())
    if (const Sprite* s = Sprites::Get(_def._faces[_choice.face])) face->sprite = s;
}

void RandomLook::Start() {
  // With the option off, the test stops before Chance and draws no random number.
  if (!OptionValues::RandomFlipOnSpawn || !Random::Chance(50)) return;
  if (Human* h = GetComponent<Human>()) h->Flip();
}
