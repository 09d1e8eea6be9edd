/*
 * Zooms, moves and shakes a camera from LateUpdate, in that order, on unscaled time. Calls given a
 * positive duration record a tween or a blend speed for the steps to advance; otherwise they act
 * at once. Instant moves and following both end in PlaceCamera, which applies the bounds to this
 * object's position. Zoom and shake instead act on the camera that camera() finds, and shake
 * changes only its view offset, so following never chases the wobble.
 */
#include "platform/camera_follow/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/ortho_camera.h"

namespace ry {

namespace {
// Keeps weights finite and non-negative, so the sums in Follow can't cancel out or turn into NaN.
float Influence(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }
}  // namespace

void CameraFollow::Awake() {
  if (instance_ && instance_ != this) {
    Log::Warning("A second camera follow on '" + name() + "' is ignored; '" + instance_->name() +
                 "' is the scene's instance");
    return;
  }
  instance_ = this;
}

void CameraFollow::OnDestroy() {
  // A component that never became the instance must not clear the real one.
  if (instance_ == this) instance_ = nullptr;
}

OrthoCamera* CameraFollow::camera() const {
  if (auto* own = GetComponent<OrthoCamera>()) return own;
  return OrthoCamera::Main();
}

// ---------------------------------------------------------------- zoom

void CameraFollow::ChangeHalfHeight(float delta) {
  OrthoCamera* cam = camera();
  if (!cam) {
    if (!warnedNoCamera_) Log::Warning("Camera follow on '" + name() + "' has no camera to zoom");
    // Set once so that a running tween doesn't log every frame.
    warnedNoCamera_ = true;
    return;
  }
  if (!std::isfinite(delta)) return;
  // Change cut off by the floor is lost: from 1, a delta of -2 gives 0.01, and a later +2 gives
  // 2.01.
  cam->orthographicSize = std::max(kMinimumHalfHeight, cam->orthographicSize + delta);
}

void CameraFollow::Zoom(float amount, float duration, EaseType ease) {
  // Written as a negation so that a NaN duration also takes the instant path.
  if (!(duration > 0)) {
    ChangeHalfHeight(amount);
    return;
  }
  zooms_.push_back(ZoomTween{amount, duration, 0, 0, ease});
}

void CameraFollow::StepZooms(float dt) {
  for (ZoomTween& z : zooms_) {
    z.elapsed += dt;
    float reached = z.amount * Ease(z.ease, z.elapsed / z.duration);
    if (z.elapsed >= z.duration) reached = z.amount;  // land exactly on the amount
    // Adds only what is new since the last frame, which lets overlapping zooms and direct size
    // changes add up. With amount 4 and EaseInOut, half the duration has applied 2.
    ChangeHalfHeight(reached - z.applied);
    z.applied = reached;
  }
  std::erase_if(zooms_, [](const ZoomTween& z) { return z.elapsed >= z.duration; });
}

// ---------------------------------------------------------------- position

void CameraFollow::MoveCameraInstantlyToPosition(Vec2 position) { PlaceCamera(position); }

void CameraFollow::PlaceCamera(Vec2 position) {
  // NaN would pass through clamp unchanged and stick in the transform.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  // std::clamp requires min <= max on each axis, so the area must not be inverted.
  if (bounds_) {
    position.x = std::clamp(position.x, bounds_->min.x, bounds_->max.x);
    position.y = std::clamp(position.y, bounds_->min.y, bounds_->max.y);
  }
  Transform* t = transform();
  t->SetPosition({position.x, position.y, t->position().z});
}

// ---------------------------------------------------------------- targets

CameraFollow::TargetEntry* CameraFollow::Find(const GameObject* target) {
  // The result points into targets_, so adding or erasing an entry invalidates it.
  for (TargetEntry& e : targets_)
    if (e.t.target.get() == target) return &e;
  return nullptr;
}

bool CameraFollow::HasTarget(const GameObject* target) const {
  if (!target) return false;
  for (const TargetEntry& e : targets_)
    if (e.t.target.get() == target) return true;
  return false;
}

void CameraFollow::AddCameraTarget(GameObject* target, float horizontalInfluence, float verticalInfluence,
                                   float duration, Vec2 targetOffset) {
  if (!target) return;
  TargetEntry* e = Find(target);
  if (!e) {
    targets_.push_back(TargetEntry{});
    e = &targets_.back();
    e->t.target = target;
    e->t.blend = 0;
  }
  e->t.horizontalInfluence = Influence(horizontalInfluence);
  e->t.verticalInfluence = Influence(verticalInfluence);
  e->t.targetOffset = targetOffset;
  e->t.isLeaving = false;
  // An existing target continues from its current blend: re-added at 0.4 with duration 2, it rises
  // 0.5 per second and is full after 1.2 seconds.
  if (duration > 0 && e->t.blend < 1) {
    e->blendSpeed = 1 / duration;
  } else {
    e->t.blend = 1;
    e->blendSpeed = 0;
  }
}

void CameraFollow::RemoveCameraTarget(GameObject* target, float duration) {
  if (!target) return;
  TargetEntry* e = Find(target);
  if (!e) return;
  if (duration > 0) {
    e->t.isLeaving = true;
    // The rate is that of a full fade, so a target at blend 0.5 is gone in half the duration.
    e->blendSpeed = -1 / duration;
  } else {
    targets_.erase(targets_.begin() + (e - targets_.data()));
  }
}

void CameraFollow::RemoveAllCameraTargets(float duration) {
  if (!(duration > 0)) {
    targets_.clear();
    return;
  }
  for (TargetEntry& e : targets_) {
    e.t.isLeaving = true;
    e.blendSpeed = -1 / duration;
  }
}

std::vector<CameraTarget> CameraFollow::targets() const {
  std::vector<CameraTarget> out;
  for (const TargetEntry& e : targets_)
    if (e.t.target) out.push_back(e.t);
  return out;
}

void CameraFollow::StepTargets(float dt) {
  for (TargetEntry& e : targets_) {
    if (e.blendSpeed == 0) continue;
    e.t.blend = mathf::Clamp01(e.t.blend + e.blendSpeed * dt);
    // Only a rising blend stops here; a leaving target keeps its negative speed until it reaches
    // 0.
    if (e.t.blend >= 1 && e.blendSpeed > 0) e.blendSpeed = 0;
  }
  // Must run before Follow, which dereferences each target without a check.
  std::erase_if(targets_, [](const TargetEntry& e) {
    GameObject* go = e.t.target.get();
    return !go || go->isDestroying() || (e.t.isLeaving && e.t.blend <= 0);
  });
}

void CameraFollow::Follow(float dt) {
  Vec2 sum{};
  float wx = 0, wy = 0;
  for (const TargetEntry& e : targets_) {
    Vec2 p = e.t.target->transform()->position().xy() + e.t.targetOffset;
    float hx = e.t.horizontalInfluence * e.t.blend;
    float hy = e.t.verticalInfluence * e.t.blend;
    sum.x += p.x * hx;
    sum.y += p.y * hy;
    wx += hx;
    wy += hy;
  }
  // With no weight on either axis the camera stays put and isn't even clamped to the bounds.
  if (wx <= 0 && wy <= 0) return;

  Vec2 pos = transform()->position().xy();
  float k = smoothness > 0 ? 1 - std::exp(-dt / smoothness) : 1.0f;
  // The goal is the weighted mean: x 0 with weight 1 and x 10 with weight 3 give 7.5. Dividing by
  // the weight means a lone target pulls just as hard at blend 0.1 as at 1.
  if (wx > 0) pos.x += (sum.x / wx - pos.x) * k;
  if (wy > 0) pos.y += (sum.y / wy - pos.y) * k;
  PlaceCamera(pos);
}

// ---------------------------------------------------------------- shake

float CameraFollow::shakeAmplitude() const {
  if (shakeLeft_ <= 0 || shakeSeconds_ <= 0) return 0;
  float k = shakeLeft_ / shakeSeconds_;
  // Squared decay: with half the time left, a quarter of the amplitude remains.
  return shakeAmplitude_ * k * k;
}

void CameraFollow::Shake(float amplitude, float seconds) {
  if (!std::isfinite(amplitude) || !std::isfinite(seconds) || amplitude <= 0 || seconds <= 0) return;
  // Compared with the decayed strength: a shake of 1 at its halfway point counts as 0.25, so a new
  // one of 0.3 replaces it.
  if (amplitude <= shakeAmplitude()) return;
  shakeAmplitude_ = amplitude;
  shakeSeconds_ = shakeLeft_ = seconds;
}

// Three sines of unrelated frequencies per axis: a restless wobble that draws no random
// numbers, so a shake never changes what happens in the scene.
void CameraFollow::StepShake(float dt) {
  OrthoCamera* cam = camera();
  if (!cam) return;
  if (shakeLeft_ > 0) shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
  float a = shakeAmplitude();
  if (a <= 0) {
    // Clears the last offset, or the view would stay shifted after the shake ends.
    cam->viewOffset = {};
    return;
  }
  shakeClock_ += dt;
  float t = shakeClock_ * 6.2831853f;
  // The factors 0.6, 0.3 and 0.1 add up to 1, so neither axis moves further than the amplitude.
  float x = 0.6f * std::sin(t * 23.0f) + 0.3f * std::sin(t * 37.0f + 1.3f) + 0.1f * std::sin(t * 61.0f + 0.4f);
  float y = 0.6f * std::sin(t * 29.0f + 2.1f) + 0.3f * std::sin(t * 43.0f + 0.7f) + 0.1f * std::sin(t * 53.0f + 2.9f);
  cam->viewOffset = {x * a, y * a};
}

void CameraFollow::LateUpdate() {
  float dt = Time::unscaledDeltaTime();
  StepZooms(dt);
  StepTargets(dt);
  Follow(dt);
  StepShake(dt);
}

}  // namespace ry
