/*
 * Answers a component's questions through its owner and passes enabling, sleeping and sequences on
 * to the owner's scene.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace ry {

Component::~Component() = default;

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
// Needs an owner, as name() does; transform() returns null without one.
Scene& Component::scene() const { return owner_->scene(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  // Stored before the scene is told, so the scene already sees the new state.
  enabled_ = on;
  if (owner_) owner_->scene().ComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && awoken_ && !destroyed_ && owner_ && owner_->inPlay() && owner_->activeInHierarchy();
}

void Component::SleepUntil(double scaledTime) {
  sleepUntil_ = scaledTime;
  if (owner_) owner_->scene().NoteSleep(this);
}

void Component::StartSequence(Sequence seq) { scene().StartSequence(this, std::move(seq)); }
void Component::StopAllSequences() {
  if (owner_) scene().StopSequences(this);
}

}  // namespace ry
