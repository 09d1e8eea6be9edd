/*
 * Keeps the named states in a vector and looks them up by linear search. States are appended or
 * given another clip but not removed, so an index from FindState stays valid. Changes raise
 * version_, which animators compare to notice them.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>

namespace ry {

void AnimatorController::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip) {
  ++version_;
  int i = FindState(name);
  if (i >= 0) {
    states_[static_cast<size_t>(i)].clip = std::move(clip);
    return;
  }
  states_.push_back(AnimatorState{name, std::move(clip)});
}

void AnimatorController::AddClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  // Copied before the move, since the order in which call arguments are evaluated would not
  // guarantee that clip is still set.
  std::string name = clip->name();
  AddState(name, std::move(clip));
}

bool AnimatorController::SetDefaultState(const std::string& name) {
  int i = FindState(name);
  if (i < 0) return false;
  defaultState_ = i;
  // Animators bind again but stay in their current state; the default is read when a controller is
  // set.
  ++version_;
  return true;
}

int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::vector<const AnimationClip*> AnimatorController::clips() const {
  std::vector<const AnimationClip*> out;
  for (const AnimatorState& s : states_) {
    const AnimationClip* c = s.clip.get();
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

std::vector<std::string> AnimatorController::boneNames() const {
  std::vector<std::string> out;
  for (const AnimationClip* c : clips())
    for (const BoneTrack& t : c->tracks())
      if (std::find(out.begin(), out.end(), t.bone) == out.end()) out.push_back(t.bone);
  return out;
}

}  // namespace ry
