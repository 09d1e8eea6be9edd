/*
 * Keeps enabled cameras in a shared registry and converts between pixels and world units. Main and
 * AllCameras compare serials, so their answers do not depend on registry order. Conversions pass
 * through a -1 to 1 range with y flipped, because pixel rows grow downwards and world y upwards.
 */
#include "platform/render/ortho_camera.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/screen.h"
#include "platform/render/render_texture.h"

namespace ry {

namespace {
render_detail::Registry<OrthoCamera>& Cameras() {
  static render_detail::Registry<OrthoCamera> reg;
  return reg;
}
}  // namespace

void OrthoCamera::OnEnable() { Cameras().Add(this, slot_); }
void OrthoCamera::OnDisable() {
  Cameras().Remove(slot_, [](OrthoCamera* c) -> render_detail::Slot& { return c->slot_; });
}
// Takes a camera destroyed while enabled out of the registry, which would otherwise keep a
// dangling pointer.
OrthoCamera::~OrthoCamera() { OnDisable(); }

std::vector<OrthoCamera*> OrthoCamera::AllCameras() {
  std::vector<OrthoCamera*> out = Cameras().items();
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->serial() < b->serial(); });
  return out;
}

OrthoCamera* OrthoCamera::Main() {
  OrthoCamera* tagged = nullptr;
  OrthoCamera* untargeted = nullptr;
  for (OrthoCamera* c : Cameras().items()) {
    if (c->gameObject()->CompareTag("MainCamera") && (!tagged || c->serial() < tagged->serial())) tagged = c;
    if (!c->targetTexture && (!untargeted || c->serial() < untargeted->serial())) untargeted = c;
  }
  return tagged ? tagged : untargeted;
}

void OrthoCamera::FilmOnly(GameObject* subject) {
  subject_ = subject;
  // Kept apart from the reference: once the subject is gone subject() is null, and only this flag
  // tells filming nothing from filming everything.
  filmsOnlySubject_ = subject != nullptr;
}

int OrthoCamera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int OrthoCamera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }

Bounds2D OrthoCamera::viewBounds() const {
  Vec2 c = transform()->position().xy() + viewOffset;
  Vec2 e{halfWidth(), orthographicSize};
  return {c - e, c + e};
}

Vec3 OrthoCamera::ScreenToWorldPoint(Vec3 screen) const {
  Vec3 cam = transform()->position();
  // With size 5 on 800 x 600 pixels, x = 600 gives nx = 0.5 and, at half-width 6.67, a point 3.33
  // units right of the camera.
  float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;   // -1 left, 1 right
  float ny = 1.0f - screen.y / static_cast<float>(pixelHeight()) * 2.0f;  // 1 top, -1 bottom
  return {cam.x + nx * halfWidth(), cam.y + ny * orthographicSize, cam.z + screen.z};
}

Vec3 OrthoCamera::WorldToScreenPoint(Vec3 world) const {
  Vec3 cam = transform()->position();
  float nx = halfWidth() != 0 ? (world.x - cam.x) / halfWidth() : 0;
  float ny = orthographicSize != 0 ? (world.y - cam.y) / orthographicSize : 0;
  return {(nx + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
          (1.0f - ny) * 0.5f * static_cast<float>(pixelHeight()), world.z - cam.z};
}

}  // namespace ry
