/*
 * Redraws the grab marks from scratch in every LateUpdate, reading the grabber's joints slot by
 * slot. Awake creates two child layers, one for lines and one for rings, and LateUpdate fills
 * their quad lists in world coordinates. Nothing carries over between frames, so a released joint
 * simply stops being drawn.
 */
#include "interaction/grab_indicator.h"

#include <cmath>

#include "interaction/camera.h"
#include "interaction/grabber.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/sprite.h"

using namespace ry;

namespace {
// Over everything in the scene, below the interface.
constexpr int kSortingOrder = 30000;

SpriteRenderer* QuadLayer(GameObject* owner, const char* name, const Sprite* sprite) {
  GameObject* go = owner->scene().CreateObject(name, owner->transform());
  auto* r = go->AddComponent<SpriteRenderer>(sprite);
  r->useWorldQuads = true;
  r->sortingOrder = kSortingOrder;
  return r;
}
}  // namespace

void GrabIndicator::Awake() {
  if (!_grabber) _grabber = GetComponent<Grabber>();
  if (!_grabber) Log::Error("Grab indicator on \"" + name() + "\" has no grab tool to show; put it beside the Grabber");
  const Sprite* ring = Sprites::Get("grab_mark");
  _lines = QuadLayer(gameObject(), "Grab Lines", Sprites::Square());
  _marks = QuadLayer(gameObject(), "Grab Marks", ring ? ring : Sprites::Square());
}

void GrabIndicator::LateUpdate() {
  SpriteRenderer* marks = _marks.get();
  SpriteRenderer* lines = _lines.get();
  if (!marks || !lines) return;
  // Emptied before the next early return, so old marks do not linger when the grabber or the
  // camera is gone.
  marks->worldQuads.clear();
  lines->worldQuads.clear();
  shown_ = 0;
  Grabber* grabber = _grabber.get();
  OrthoCamera* cam = Camera::SceneCamera();
  if (!grabber || !cam || Screen::height() <= 0) return;
  // The orthographic size is half the view's height. With a size of 5 on a screen 1000 pixels high
  // a pixel is 0.01 units, and a ring of 26 pixels is 0.26 units wide.
  const float unitsPerPixel = 2 * cam->orthographicSize / static_cast<float>(Screen::height());
  const float mark = _markPixels * unitsPerPixel, width = _linePixels * unitsPerPixel;
  for (int slot = 0; slot < Grabber::kSlots; ++slot) {
    TargetJoint2D* joint = grabber->JointInSlot(slot);
    if (!joint || !joint->isActiveAndEnabled()) continue;
    // The anchor is local to the body, so it is transformed to the world; the target is used as a
    // world point already.
    Vec2 a = joint->transform()->TransformPoint({joint->anchor().x, joint->anchor().y, 0}).xy();
    Vec2 b = joint->target();
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    ++shown_;
    marks->worldQuads.push_back({a, {mark, mark}, 0, _color});
    Vec2 d = b - a;
    float length = d.Magnitude();
    // The line starts at the ring's edge, so the held point itself stays in sight.
    if (length > mark * 0.5f) {
      // The length exceeds half a ring here, so the division is never by zero. With a ring of 0.26
      // and a length of 1, the line starts 0.13 from the held point and is 0.87 long, centred
      // between its ends.
      Vec2 from = a + d * (mark * 0.5f / length);
      float angle = std::atan2(d.y, d.x) * 57.29578f;
      lines->worldQuads.push_back({(from + b) * 0.5f, {length - mark * 0.5f, width}, angle, _color});
      marks->worldQuads.push_back({b, {mark * 0.45f, mark * 0.45f}, 0, _color});
    }
  }
}
