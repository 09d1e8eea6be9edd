// Object identity and Ref<T>: the handle through which game code holds another object.
// A Ref reads as none once its object has been destroyed (at the end of the frame),
// and references inside a cloned hierarchy are remapped to the clone.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/slab_pool.h"

namespace ry {

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct Anchor {
  Object* object = nullptr;
};

class Object {
  // Every Ref reads its object through the anchor: anchors come from a pool of their own, so
  // those of one person sit together rather than one per scattered heap block.
  static std::shared_ptr<Anchor> NewAnchor(Object* o) {
#if RY_SLAB_POOLS
    return std::allocate_shared<Anchor>(PoolAllocator<Anchor>{}, Anchor{o});
#else
    return std::make_shared<Anchor>(Anchor{o});
#endif
  }

 public:
  Object() : anchor_(NewAnchor(this)) {}
  // Copies (used by cloning) get their own identity.
  Object(const Object&) : anchor_(NewAnchor(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { Invalidate(); }

  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  // How many objects have been destroyed so far. A plain pointer read through a Ref stays
  // good for as long as this count stays the same: hot code keeps the pointer and reads the
  // Ref again only when the count has moved.
  static uint64_t destructions() { return destructions_.load(std::memory_order_relaxed); }
  // The object still exists (not yet destroyed at an end of frame).
  bool IsAlive() const { return anchor_->object != nullptr; }

 protected:
  // Called by the scene when the object is destroyed; every Ref now reads as none.
  void Invalidate() {
    anchor_->object = nullptr;
    destructions_.fetch_add(1, std::memory_order_relaxed);
  }
  friend class Scene;

 private:
  static inline std::atomic<uint64_t> destructions_{0};
  std::shared_ptr<Anchor> anchor_;
};

class RefBase;

// While a hierarchy is being cloned, every Ref copied into the clone registers here;
// afterwards the scene remaps those pointing into the original onto the clone.
class CloneContext {
 public:
  static CloneContext* Active() { return active_; }
  void Begin() { active_ = this; }
  void End() { active_ = nullptr; }
  void Register(RefBase* r) { refs_.insert(r); }
  void Unregister(RefBase* r) { refs_.erase(r); }
  void Map(const Object* from, Object* to) { map_[from] = to; }
  Object* Find(const Object* from) const {
    auto it = map_.find(from);
    return it == map_.end() ? nullptr : it->second;
  }
  void Remap();

 private:
  static inline CloneContext* active_ = nullptr;
  std::unordered_set<RefBase*> refs_;
  std::unordered_map<const Object*, Object*> map_;
};

class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* o) : anchor_(o ? o->anchor() : nullptr) {}
  RefBase(const RefBase& o) : anchor_(o.anchor_) {
    if (auto* c = CloneContext::Active()) c->Register(this);
  }
  RefBase& operator=(const RefBase& o) {
    anchor_ = o.anchor_;
    return *this;
  }
  ~RefBase() {
    if (auto* c = CloneContext::Active()) c->Unregister(this);
  }
  Object* object() const { return anchor_ ? anchor_->object : nullptr; }
  // It was pointed at an object once (which may be gone now).
  bool wasSet() const { return anchor_ != nullptr; }
  void Reset() { anchor_.reset(); }

 private:
  friend class CloneContext;
  std::shared_ptr<Anchor> anchor_;
};

inline void CloneContext::Remap() {
  for (RefBase* r : refs_) {
    Object* o = r->object();
    if (!o) continue;
    if (Object* to = Find(o)) r->anchor_ = to->anchor();
  }
  refs_.clear();
}

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* o) : RefBase(o) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : RefBase(static_cast<T*>(o.get())) {}
  T* get() const { return static_cast<T*>(object()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

}  // namespace ry
