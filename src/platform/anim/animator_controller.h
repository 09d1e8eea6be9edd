// An animator controller: the states an animator can be in, each playing one clip (or
// none), and the state it starts in. One controller is shared by every animator that
// uses it (a person's pose skeleton and the copies made of it), so it is held by
// shared pointer and its clips are never copied.
//
// A state without a clip holds the bones in their rest placement (how they stood when the
// animator first bound them): the neutral pose.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"

namespace ry {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // none: the rest pose
};

class AnimatorController {
 public:
  // Adds a state; a second state of the same name replaces the first's clip. The first
  // state added is the default until SetDefaultState picks another.
  void AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip);
  // Adds a state named like the clip.
  void AddClip(std::shared_ptr<const AnimationClip> clip);
  // Returns false (and changes nothing) when there is no state of that name.
  bool SetDefaultState(const std::string& name);

  const std::vector<AnimatorState>& states() const { return states_; }
  int FindState(const std::string& name) const;  // index, or -1
  bool HasState(const std::string& name) const { return FindState(name) >= 0; }
  int defaultStateIndex() const { return states_.empty() ? -1 : defaultState_; }
  // The clips of the states, in state order, each once.
  std::vector<const AnimationClip*> clips() const;
  // Every bone any clip animates, each once, in first-seen order.
  std::vector<std::string> boneNames() const;

  // Bumped by every change, so animators know to bind again.
  uint64_t version() const { return version_; }

 private:
  std::vector<AnimatorState> states_;
  int defaultState_ = 0;
  uint64_t version_ = 1;
};

}  // namespace ry
