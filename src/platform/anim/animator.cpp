/*
 * Advances a clock within the current state and writes the matching clip values to the bones.
 * Update picks the frame time and passes it to Advance, which binds again if the controller or its
 * version changed, moves stateTime_ and calls WritePose. WritePose walks three lists that share
 * one index: the bones built by Rebind, the tracks from TracksOf and the transforms from
 * BoneTransforms. The last two are caches that have to be refilled whenever the bone list is
 * rebuilt.
 */
#include "platform/anim/animator.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace ry {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  ResetToDefaultState();
  bindings_.bound = false;
  // Without an object there is no hierarchy to search, so binding waits for Awake or Advance.
  if (gameObject()) EnsureBound();
}

void Animator::ResetToDefaultState() {
  stateIndex_ = controller_ ? controller_->defaultStateIndex() : -1;
  stateTime_ = 0;
}

void Animator::Play(const std::string& stateName) {
  int i = controller_ ? controller_->FindState(stateName) : -1;
  if (i < 0) {
    Log::Warning("Animator on '" + (gameObject() ? name() : std::string("?")) + "' has no state named '" +
                 stateName + "'");
    return;
  }
  stateIndex_ = i;
  stateTime_ = 0;
}

bool Animator::HasState(const std::string& stateName) const {
  return controller_ && controller_->HasState(stateName);
}

const std::string& Animator::currentStateName() const {
  // The result is a reference, so the case without a state needs a string that outlives the call.
  static const std::string kNone;
  if (!controller_ || stateIndex_ < 0 || stateIndex_ >= static_cast<int>(controller_->states().size()))
    return kNone;
  return controller_->states()[static_cast<size_t>(stateIndex_)].name;
}

const AnimationClip* Animator::currentClip() const {
  if (!controller_ || stateIndex_ < 0 || stateIndex_ >= static_cast<int>(controller_->states().size()))
    return nullptr;
  return controller_->states()[static_cast<size_t>(stateIndex_)].clip.get();
}

std::vector<const AnimationClip*> Animator::clips() const {
  return controller_ ? controller_->clips() : std::vector<const AnimationClip*>{};
}

void Animator::Awake() { EnsureBound(); }

void Animator::Update() {
  float dt = updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Advance(dt);
}

void Animator::Advance(float dt) {
  if (!controller_) return;
  EnsureBound();
  // The clock is not wrapped here; WritePose has the clip map it to a local time. At speed 1.5 a
  // dt of 0.02 adds 0.03.
  stateTime_ += dt * speed;
  WritePose();
}

void Animator::EnsureBound() {
  const AnimatorController* c = controller_.get();
  // Comparing the version as well as the pointer catches a state or clip added to the same
  // controller after binding.
  if (bindings_.bound && bindings_.controller == c && (!c || bindings_.version == c->version())) return;
  // States are only ever added or given new clips, so the current index stays valid.
  Rebind();
}

void Animator::Rebind() {
  bindings_.bones.clear();
  bindings_.controller = controller_.get();
  bindings_.version = controller_ ? controller_->version() : 0;
  bindings_.bound = true;
  // Both caches are indexed like bones, so they are invalidated with it. The new list may have the
  // same length as the old one, which a size check alone would not notice.
  bindings_.tracksFound = false;
  bindings_.transformsTaken = UINT64_MAX;
  if (!controller_ || !gameObject()) return;

  // One entry per animated bone, with the channels some clip animates.
  for (const AnimationClip* clip : controller_->clips()) {
    for (const BoneTrack& t : clip->tracks()) {
      Binding* b = nullptr;
      for (Binding& x : bindings_.bones)
        if (x.bone == t.bone) b = &x;
      if (!b) {
        bindings_.bones.push_back(Binding{});
        b = &bindings_.bones.back();
        b->bone = t.bone;
      }
      b->animatesRotation |= t.rotation.has_value();
      // Position counts only when one track has both x and y. A track with x alone does not move
      // the bone, and WritePose applies the same test.
      b->animatesPosition |= t.positionX.has_value() && t.positionY.has_value();
    }
  }

  // The first object of each name below the animator's object, in hierarchy order.
  GameObject* self = gameObject();
  size_t found = 0;
  self->ForEachInHierarchy([&](GameObject* go) {
    if (go == self || found == bindings_.bones.size()) return;
    for (Binding& b : bindings_.bones) {
      // A binding that already has an object is passed over, which is how the first object of a
      // name wins over later ones.
      if (b.object || b.bone != go->name()) continue;
      b.object = go;
      ++found;
      // try_emplace leaves a known rest placement untouched. A bone first bound at rotation 10 and
      // bound again while posed at 45 still rests at 10. The map is keyed by name, so a
      // replacement object of that name inherits the earlier rest.
      auto [it, fresh] = bindings_.rest.try_emplace(b.bone);
      if (fresh) it->second = Rest{go->transform()->localRotation(), go->transform()->localPosition()};
      b.rest = it->second;
      break;
    }
  });
  if (found < bindings_.bones.size()) {
    std::string missing;
    for (const Binding& b : bindings_.bones)
      if (!b.object) missing += (missing.empty() ? "" : ", ") + b.bone;
    Log::Debug("Animator on '" + self->name() + "' finds no bone named " + missing);
  }
}

const std::vector<const BoneTrack*>& Animator::TracksOf(const AnimationClip* clip) {
  Bindings& k = bindings_;
  const BoneTrack* data = clip ? clip->tracks().data() : nullptr;
  size_t count = clip ? clip->tracks().size() : 0;
  // Adding a track changes the count and may move the storage, so the clip pointer alone would not
  // reveal that the cached track pointers are stale.
  if (k.tracksFound && k.tracksClip == clip && k.tracksData == data && k.tracksCount == count) return k.tracks;
  k.tracks.clear();
  for (const Binding& b : k.bones) k.tracks.push_back(clip ? clip->FindTrack(b.bone) : nullptr);
  k.tracksClip = clip;
  k.tracksData = data;
  k.tracksCount = count;
  k.tracksFound = true;
  return k.tracks;
}

const std::vector<Transform*>& Animator::BoneTransforms() {
  Bindings& k = bindings_;
  // The list holds raw pointers, which could dangle once an object is destroyed. A changed
  // destruction count therefore forces every one to be fetched again through its Ref.
  if (k.transformsTaken == Object::destructions() && k.transforms.size() == k.bones.size()) return k.transforms;
  k.transforms.clear();
  for (const Binding& b : k.bones) {
    GameObject* go = b.object.get();
    k.transforms.push_back(go ? go->transform() : nullptr);
  }
  k.transformsTaken = Object::destructions();
  return k.transforms;
}

void Animator::WritePose() {
  const AnimationClip* clip = currentClip();
  float t = clip ? clip->LocalTime(stateTime_) : 0.0f;
  const std::vector<const BoneTrack*>& tracks = TracksOf(clip);
  const std::vector<Transform*>& transforms = BoneTransforms();
  for (size_t i = 0; i < bindings_.bones.size(); ++i) {
    Binding& b = bindings_.bones[i];
    Transform* tr = transforms[i];
    if (!tr) continue;  // not found, or destroyed since
    const BoneTrack* track = tracks[i];
    if (b.animatesRotation) {
      float angle = track && track->rotation ? track->rotation->Evaluate(t) : b.rest.rotation;
      tr->SetLocalRotation(angle);
    }
    if (b.animatesPosition) {
      // Starts from the present position so that z keeps whatever value it has; only x and y are
      // animated.
      Vec3 p = tr->localPosition();
      if (track && track->positionX && track->positionY) {
        p.x = track->positionX->Evaluate(t);
        p.y = track->positionY->Evaluate(t);
      } else {
        p.x = b.rest.position.x;
        p.y = b.rest.position.y;
      }
      tr->SetLocalPosition(p);
    }
  }
}

}  // namespace ry
