// A scene object: name, tag, layer, active flag, a transform with ordered children,
// and a list of components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace ry {

class Scene;

class GameObject : public Object {
  RY_POOLED(GameObject)  // objects side by side too: a frame reads thousands of transforms
 public:
  GameObject(Scene* scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  // Part of the running scene (not a template kept out of play).
  bool inPlay() const { return inPlay_; }
  // Destruction has been requested (it happens at the end of the frame).
  bool isDestroying() const { return destroying_; }
  // Marks that engine services put on objects they look after (physics: bodies, colliders,
  // joints), so they can pass over the others quickly.
  uint8_t engineFlags() const { return engineFlags_; }
  // The marks of this object and of everything below it (kept on the parents too, so a
  // service skips a whole hierarchy it has nothing in, like a person's pose skeleton).
  uint8_t engineFlagsBelow() const { return engineFlagsBelow_; }
  void AddEngineFlags(uint8_t f);

  // --- components
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The first component of a kind on this object.
  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // The first on this object or its descendants (depth first, this object first).
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // The nearest on this object or its parents (this object first).
  template <class T> T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  // Pre-order walk over this object and its descendants.
  template <class F> void ForEachInHierarchy(F&& f) {
    f(this);
    for (size_t i = 0; i < transform_.children().size(); ++i)
      transform_.children()[i]->gameObject()->ForEachInHierarchy(f);
  }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* ch : transform_.children())
      ch->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  void DetachFromParentList();
  void AttachToParentList();
  void ParentChanged();
  void MarkBelow(uint8_t f);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool inPlay_ = false;
  bool destroying_ = false;
  bool movedNoted_ = false;  // listed in the scene's moved objects
  uint8_t engineFlags_ = 0;
  uint8_t engineFlagsBelow_ = 0;  // never cleared: a mark may outlive what it stood for
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return owner_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return owner_->GetComponentsInChildren<T>(inc);
}

}  // namespace ry
