// Animator: plays the states of an animator controller on the bones below its object.
//
// Bones are the objects below the animator's object (children or deeper) named like the
// clips' tracks; the first one in hierarchy order wins. They are looked up once and
// cached: call Rebind() after adding, renaming or re-parenting bones. A copy of the
// animator (cloning its object) binds to the bones of the copy.
//
// The animator advances and writes the pose in Update, so every LateUpdate and the
// physics steps of the next frame see this frame's pose. Each frame it writes, for every
// bone the controller animates, the current clip's value, or the bone's rest placement
// (as it stood when first bound) where the current clip does not animate it; a state
// without a clip thus holds the whole skeleton at rest. Looping clips wrap; the others
// hold their last frame.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {

class GameObject;

enum class AnimatorUpdateMode {
  Normal,        // scaled frame time: stops while the game is paused
  UnscaledTime,  // real frame time: keeps moving while paused or slowed
};

class Animator : public Component {
  RY_COMPONENT(Animator)

 public:
  // --- data
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  float speed = 1;  // playback rate of every state

  // --- interface
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // Switches to the controller's default state from its start and binds the bones.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  // Switches to the named state and plays it from its start (also when it is the current
  // state). An unknown name is logged and ignored.
  void Play(const std::string& stateName);
  bool HasState(const std::string& stateName) const;
  // Name of the current state; empty without a controller or states.
  const std::string& currentStateName() const;
  const AnimationClip* currentClip() const;
  // Seconds played in the current state (after speed).
  float stateTime() const { return stateTime_; }
  // The controller's clips, in the controller's order (empty without a controller).
  std::vector<const AnimationClip*> clips() const;

  // Looks the bones up again (after the hierarchy changed). Rest placements already
  // known are kept; bones seen for the first time record theirs now.
  void Rebind();
  // Advances the current state by dt seconds (times speed) and writes the pose. Update
  // calls it with the frame time of the update mode.
  void Advance(float dt);

  void Awake() override;
  void Update() override;

 private:
  struct Rest {
    float rotation = 0;
    Vec3 position{};
  };
  struct Binding {
    std::string bone;
    Ref<GameObject> object;  // none when not found or destroyed since
    bool animatesRotation = false;
    bool animatesPosition = false;
    Rest rest;
  };
  // Copies keep the rest placements but none of the bound objects: a clone binds anew.
  struct Bindings {
    Bindings() = default;
    Bindings(const Bindings& o) : rest(o.rest) {}
    Bindings& operator=(const Bindings&) = delete;
    std::vector<Binding> bones;
    std::unordered_map<std::string, Rest> rest;
    const AnimatorController* controller = nullptr;  // what `bones` were built for
    uint64_t version = 0;
    bool bound = false;
    // Each bone's track in the clip last written (none where it has none), found once per
    // clip rather than by name every frame; found again when the clip gains tracks.
    std::vector<const BoneTrack*> tracks;
    const AnimationClip* tracksClip = nullptr;
    const BoneTrack* tracksData = nullptr;
    size_t tracksCount = 0;
    bool tracksFound = false;
    // Each bone's transform (none where the bone is missing), taken from the handles again
    // whenever any object has been destroyed since.
    std::vector<Transform*> transforms;
    uint64_t transformsTaken = UINT64_MAX;  // Object::destructions() when they were taken
  };

  void EnsureBound();
  void ResetToDefaultState();
  void WritePose();
  const std::vector<const BoneTrack*>& TracksOf(const AnimationClip* clip);
  const std::vector<Transform*>& BoneTransforms();

  std::shared_ptr<const AnimatorController> controller_;
  int stateIndex_ = -1;
  float stateTime_ = 0;
  Bindings bindings_;
};

}  // namespace ry
