// Component: a behaviour attached to a scene object, called by the engine at each point
// of the frame. Game components derive from it and override the callbacks they need.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/slab_pool.h"

namespace ry {

class GameObject;
class Transform;
class Scene;
class Sequence;
struct Collision2D;
class Collider2D;
class Joint2D;

// Every concrete component declares RY_COMPONENT(ClassName) in its body: it makes the
// component clonable (by copy) for Scene::Instantiate.
#define RY_COMPONENT(T)                                                  \
  RY_POOLED(T)                                                           \
 public:                                                                 \
  std::unique_ptr<::ry::Component> Clone() const override {              \
    return std::make_unique<T>(*this);                                   \
  }                                                                      \
  const char* TypeName() const override { return #T; }                   \
                                                                         \
 private:

class Component : public Object {
 public:
  Component() = default;
  // A copy belongs to no object yet and has not run any callback.
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual const char* TypeName() const = 0;
  // Components with a lower execution order get each callback of a frame first (the
  // pointer is sampled before the tools read it). Read once, when the component is created.
  virtual int executionOrder() const { return 0; }

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  Scene& scene() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, and the object is active in the hierarchy and in play.
  bool isActiveAndEnabled() const;

  // Lookups on the owning object (see GameObject).
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // --- engine callbacks
  virtual void Awake() {}        // on creation (first time the object is active in play)
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}        // before the component's first frame
  // The per-frame and per-step callbacks: a component that does not override one is found
  // out the first time it is called and not called again (so never call these base
  // versions from an override).
  virtual void Update() { skip_ |= kSkipUpdate; }            // every frame
  virtual void LateUpdate() { skip_ |= kSkipLateUpdate; }    // every frame, after all Updates
  virtual void FixedUpdate() { skip_ |= kSkipFixedUpdate; }  // every physics step, before the world steps
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnJointBreak2D(Joint2D*) {}
  virtual void OnParticleCollision(GameObject*) {}
  virtual void OnDestroy() {}

  // Skips this component's Update until the scene's scaled time reaches `scaledTime` (a
  // cheap wait for components that only count time down, such as thousands of stains).
  // The frame loop reads the wake time from its own list, so a sleeping component costs the
  // loop nothing, not even a look at the component.
  void SleepUntil(double scaledTime);
  static constexpr double kSleepForever = 1e300;

  // --- sequences: coroutines owned by this component; stopped when it is disabled or destroyed.
  void StartSequence(Sequence seq);
  void StopAllSequences();

 private:
  friend class GameObject;
  friend class Scene;
  // What the frame loop reads of every component, together in its first cache line.
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not since
  bool destroyed_ = false;      // OnDestroy ran
  // Its object is in play and active in the hierarchy: a copy of the object's two flags,
  // kept by the scene wherever they change, so the frame loop need not look at the object.
  bool ownerLive_ = false;
  static constexpr uint8_t kSkipUpdate = 1, kSkipLateUpdate = 2, kSkipFixedUpdate = 4;  // by phase: 1 << phase
  uint8_t skip_ = 0;  // callbacks it does not override
  int liveOrder_ = 0;
  double sleepUntil_ = 0;
  // Slots in the scene's lists of components called each frame (Update, LateUpdate) and
  // each physics step (FixedUpdate).
  size_t liveIndex_[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
};

}  // namespace ry
