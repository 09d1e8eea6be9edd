// CameraFollow: the camera-follow service, on the object that carries the main camera.
//
// It zooms the camera (changes its half-height), moves the camera object instantly, and
// follows a set of targets: while there are any, the camera object glides toward the
// centre of its targets, each weighted per axis by its influence. Everything here runs
// on unscaled (real) time, so the view keeps following and zooming while the game is
// paused or slowed.
//
// Following uses exponential smoothing in LateUpdate (after the targets moved this
// frame): each frame the camera covers the fraction 1 - exp(-dt / smoothness) of the way
// left to the goal, which is the same motion at any frame rate. An axis on which no
// target has influence is not followed. A target whose object is destroyed drops out.
//
// The service is a singleton: the first one created in play is Instance() until it is
// destroyed.
#pragma once
#include <optional>
#include <vector>

#include "platform/camera_follow/ease.h"
#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {

class GameObject;
class OrthoCamera;

struct CameraTarget {
  Ref<GameObject> target;
  float horizontalInfluence = 1;  // weight on the x axis, 0 or more
  float verticalInfluence = 1;    // weight on the y axis, 0 or more
  Vec2 targetOffset{};            // added to the target's world position
  // Blend of the influences, 0..1: rises over the add duration, falls over the remove one.
  float blend = 1;
  bool isLeaving = false;  // being removed; gone once the blend reaches 0
};

class CameraFollow : public Component {
  RY_COMPONENT(CameraFollow)

 public:
  // --- data
  // Seconds in which the camera covers about 63% of the way left to its goal; 0 or less
  // snaps to the goal every frame.
  float smoothness = 0.15f;
  // The half-height never goes below this, whatever the zoom asks for.
  static constexpr float kMinimumHalfHeight = 0.01f;

  // --- interface
  static CameraFollow* Instance() { return instance_; }

  // Changes the camera half-height by `amount` (positive: larger, the view zooms out).
  // With a duration of 0 (or less) the change is made before returning; otherwise it is
  // eased in over `duration` real seconds. Zooms add up: one that starts while another
  // runs changes the size by its own amount on top.
  void Zoom(float amount, float duration = 0, EaseType ease = EaseType::EaseInOut);
  // Puts the camera object at (x, y), keeping its depth; nothing of a previous motion
  // carries on afterwards.
  void MoveCameraInstantlyToPosition(Vec2 position);
  // Keeps the camera object's x and y inside `area`, whatever moves it (instant moves and
  // following); a position that is not a number leaves it where it is.
  void SetBounds(Bounds2D area) { bounds_ = area; }
  std::optional<Bounds2D> bounds() const { return bounds_; }

  // Adds a follow target (or, for an object that is a target already, sets its values).
  // The influences are the target's weight on each axis; a duration blends them in.
  void AddCameraTarget(GameObject* target, float horizontalInfluence = 1, float verticalInfluence = 1,
                       float duration = 0, Vec2 targetOffset = {});
  // Removes a follow target, at once or by blending its influence out over `duration`.
  void RemoveCameraTarget(GameObject* target, float duration = 0);
  void RemoveAllCameraTargets(float duration = 0);
  // The current targets (leaving ones included) whose objects still exist.
  std::vector<CameraTarget> targets() const;
  bool HasTarget(const GameObject* target) const;

  // Shakes the view: the camera draws the scene shifted back and forth by up to
  // `amplitude` world units, dying away over `seconds` of real time. The camera object
  // itself stays put (screen conversions and following are not shaken). A shake that comes
  // while another runs takes over only if it is the stronger at that moment.
  void Shake(float amplitude, float seconds);
  // How far the view is shaken now (0 when still).
  float shakeAmplitude() const;

  // The camera this service zooms: the one on its object, else the scene's main camera.
  OrthoCamera* camera() const;

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct ZoomTween {
    float amount = 0;
    float duration = 0;
    float elapsed = 0;
    float applied = 0;  // part of the amount already added to the half-height
    EaseType ease = EaseType::EaseInOut;
  };
  struct TargetEntry {
    CameraTarget t;
    float blendSpeed = 0;  // blend change per second (sign gives the direction)
  };

  void ChangeHalfHeight(float delta);
  void StepZooms(float dt);
  void StepTargets(float dt);
  void Follow(float dt);
  TargetEntry* Find(const GameObject* target);
  void PlaceCamera(Vec2 position);
  void StepShake(float dt);

  std::vector<ZoomTween> zooms_;
  std::vector<TargetEntry> targets_;
  bool warnedNoCamera_ = false;
  std::optional<Bounds2D> bounds_;
  float shakeAmplitude_ = 0, shakeSeconds_ = 0, shakeLeft_ = 0, shakeClock_ = 0;

  static inline CameraFollow* instance_ = nullptr;
};

}  // namespace ry
