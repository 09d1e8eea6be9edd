// The small steps every template is built from: its picture and its body.
#pragma once
#include <initializer_list>
#include <vector>

#include "objects/audio.h"
#include "platform/core/math.h"

namespace ry {
class BoxCollider2D;
class GameObject;
class Rigidbody2D;
class SpriteRenderer;
}  // namespace ry

namespace content {

// Draws `sprite` stretched to `size` (a tinted plain shape of that size when the art is missing).
ry::SpriteRenderer* StretchedLook(ry::GameObject* go, const char* sprite, ry::Vec2 size, ry::Color fallback,
                                  int order = 0);
// Draws `sprite` at its own size; a tinted box of `size` when the art is missing (as headless).
ry::SpriteRenderer* OwnSizeLook(ry::GameObject* go, const char* sprite, ry::Vec2 size, ry::Color fallback,
                                int order = 0);
// A dynamic body whose mass follows its colliders' density, so scaled copies weigh in
// proportion to their size.
ry::Rigidbody2D* DynamicBody(ry::GameObject* go);
// A solid box collider of `size` whose centre sits at `offset` from the object, of `density`
// (with the colliders' usual friction).
ry::BoxCollider2D* Box(ry::GameObject* go, ry::Vec2 size, ry::Vec2 offset, float density);
// The loaded sound clips of those names (a name not loaded, as in tests without sounds, is left out).
std::vector<Audio::Clip> SoundClips(std::initializer_list<const char*> names);
std::vector<Audio::Clip> SoundClips(const std::vector<const char*>& names);
// What a blade sounds like as it cuts someone: one is picked per cut.
std::vector<Audio::Clip> CutSounds();

}  // namespace content
