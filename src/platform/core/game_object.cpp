/*
 * Holds the object's side of every change the scene must hear about: layer, activity, components
 * and parent are stored here first, then reported to the scene, which does the follow-up. Engine
 * marks travel up the parent chain instead.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/scene.h"

namespace ry {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  scene_->NoteMoved(this);
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  scene_->RefreshActivation(this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  // Set before the scene hears of the component.
  raw->ownerLive_ = inPlay_ && activeInHierarchy_;
  components_.push_back(std::move(c));
  scene_->ComponentAttached(raw);
  return raw;
}

void GameObject::DetachFromParentList() {
  if (Transform* p = transform_.parent_) {
    auto& v = p->children_;
    v.erase(std::remove(v.begin(), v.end(), &transform_), v.end());
  } else {
    scene_->DetachRoot(this);
  }
}

void GameObject::AttachToParentList() {
  if (Transform* p = transform_.parent_) {
    p->children_.push_back(&transform_);
    // The arriving hierarchy may already carry marks, so the new ancestors must learn of them.
    p->gameObject()->MarkBelow(engineFlagsBelow_);
  } else {
    scene_->AttachRoot(this);
  }
}

void GameObject::AddEngineFlags(uint8_t f) {
  engineFlags_ |= f;
  MarkBelow(f);
}

void GameObject::MarkBelow(uint8_t f) {
  // Stops at the first ancestor already holding all of f: marks are never cleared, so those above
  // it have them too.
  for (GameObject* g = this; g && (g->engineFlagsBelow_ & f) != f;) {
    g->engineFlagsBelow_ |= f;
    Transform* p = g->transform_.parent_;
    g = p ? p->gameObject() : nullptr;
  }
}

void GameObject::ParentChanged() { scene_->RefreshActivation(this); }

}  // namespace ry
