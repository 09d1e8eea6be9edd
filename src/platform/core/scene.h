// The scene: owns every scene object, templates kept out of play, the engine services,
// the frame loop and the sequences.
//
// Frame order (Tick): starts → physics steps the fixed-step accumulator allows (each:
// FixedUpdate callbacks, then the services' step: world step, joint breaks, contact
// events) → Update → sequences → LateUpdate → render → end-of-frame sequences →
// destruction queue → a requested reload.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/sequence.h"

namespace ry {

class Scene;

// An engine service living as long as the scene (physics world, renderer, ...).
class SceneService {
 public:
  virtual ~SceneService() = default;
  virtual void FixedStep() {}    // once per physics step, after the FixedUpdate callbacks
  virtual void PreRender() {}    // before any service renders (the frame's drawn placements)
  virtual void Render() {}       // after LateUpdate
  virtual void PostRender() {}   // after every service has rendered
  virtual void EndOfFrame() {}   // after destruction
  virtual void Cleared() {}      // every object is gone (reload); start afresh
  virtual bool DrawsFrames() const { return false; }  // it puts this frame on a screen or a texture
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene most recently constructed and not yet destroyed.
  static Scene* Current() { return current_; }

  // --- objects
  // A new, active object; under `parent` when given (in play unless the parent is a template).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // A template root: a hierarchy kept out of play, to be instantiated. Its components get no callbacks.
  GameObject* CreateTemplate(std::string name);
  // Deep clone of a hierarchy (template or live). References inside the clone are remapped
  // to the clone; references outside are kept. Without a position the clone keeps the
  // original's local placement.
  GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject* original, Vec3 position, float rotation, Transform* parent = nullptr);
  // Destruction happens at the end of the frame (or after `delay` scaled seconds).
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* go);
  void DestroyImmediate(Component* c);

  const std::vector<GameObject*>& roots() const { return roots_; }
  const std::vector<GameObject*>& templates() const { return templates_; }
  // The first active in-play object with that name (hierarchy order), or none.
  GameObject* Find(const std::string& name) const;
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
  template <class T> std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* r : roots_) {
      auto v = r->GetComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  template <class T> T* FindFirst() const {
    for (GameObject* r : roots_)
      if (T* t = r->GetComponentInChildren<T>()) return t;
    return nullptr;
  }

  // --- frame
  void Tick(float unscaledDt);
  int64_t physicsStepCount() const { return physicsSteps_; }
  // At most this much real time (seconds) of a frame goes on physics steps; the steps left
  // over are dropped and the game's clock slows (0, the default: every step runs, so runs on
  // the game's own clock play the same whatever the machine). A stop request also ends the
  // frame's steps early. The first step of a frame always runs.
  void SetStepBudget(double seconds) { stepBudget_ = seconds; }
  int64_t droppedStepCount() const { return droppedSteps_; }
  // Whether a service draws the frame being rendered (false headless): work done only for
  // what is seen, such as placing bodies between their physics steps, can be left out.
  bool framesDrawn() const { return framesDrawn_; }

  // --- building and reloading
  // The function that fills the scene; Build runs it, a reload clears the scene and runs it again.
  void SetBuilder(std::function<void(Scene&)> builder) { builder_ = std::move(builder); }
  void Build();
  // Reload at the end of this frame (static values keep their values).
  void RequestReload() { reloadRequested_ = true; }
  // The game asks to end the run after this frame, as the window's close button does.
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  void Clear();

  // --- services
  template <class T> T& Service() {
    auto it = serviceIndex_.find(typeid(T));
    if (it != serviceIndex_.end()) return *static_cast<T*>(it->second);
    auto s = std::make_unique<T>(*this);
    T* raw = s.get();
    serviceIndex_[typeid(T)] = raw;
    services_.push_back(std::move(s));
    return *raw;
  }
  template <class T> T* FindService() const {
    auto it = serviceIndex_.find(typeid(T));
    return it == serviceIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- objects moved by code since the engine last looked (placement, scale, layer)
  // Each entry stands for its whole hierarchy below it. The physics world takes the list
  // before a step or a query and brings the bodies in those hierarchies up to date.
  // A hierarchy holding nothing the engine keeps in step with it (no body, shape or joint, a
  // pose skeleton's bones) is not noted: there is nothing to bring up to date, and what
  // appears in it later is built where its object is then.
  void NoteMoved(GameObject* go) {
    if (go->movedNoted_ || notesSuspended_ || go->engineFlagsBelow_ == 0) return;
    go->movedNoted_ = true;
    moved_.emplace_back(go);
  }
  std::vector<Ref<GameObject>> TakeMoved();
  // While suspended (the physics world writing its results), nothing is noted.
  void SuspendMoveNotes(bool on) { notesSuspended_ = on; }
  // A service that reads the notes says so; without one they are dropped each frame.
  void KeepMoveNotes() { moveNotesKept_ = true; }

  // --- sequences
  void StartSequence(Component* owner, Sequence seq);
  void StopSequences(Component* owner);
  size_t runningSequences() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  GameObject* NewObject(std::string name);
  GameObject* CloneHierarchy(const GameObject* src, CloneContext& ctx);
  void PlaceInPlay(GameObject* root, bool inPlay);
  void AttachRoot(GameObject* go);
  void DetachRoot(GameObject* go);
  // Activation bookkeeping (cached activeInHierarchy and the callbacks it implies).
  void RefreshActivation(GameObject* go);
  // The object's in-play and active flags changed: its components' copy follows.
  static void OwnerFlagsChanged(GameObject* g);
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c);
  void ComponentAttached(Component* c);
  void ComponentEnabledChanged(Component* c);
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void RunPendingStarts();
  void ResumeSequences(bool endOfFrame);
  void RunTask(SequenceTask& t);
  void ProcessDestroyQueue();
  template <class F> void ForEachLive(int phase, F&& f);
  void ForgetLive(Component* c);
  friend class Component;
  void NoteSleep(Component* c);

  static inline Scene* current_ = nullptr;
  std::unordered_map<GameObject*, std::unique_ptr<GameObject>> owned_;
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templates_;
  // Awoken components by execution order, each list in awake order; holes are compacted.
  enum Phase { kUpdatePhase = 0, kLateUpdatePhase = 1, kFixedUpdatePhase = 2 };
  struct LiveLists {
    std::vector<Component*> phase[3];
    // The first hole of each list since it was last compacted (SIZE_MAX: none): a frame in
    // which nothing went leaves the lists, and the components in them, untouched.
    size_t firstHole[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    // Beside the Update list: when each component wakes (Component::SleepUntil).
    std::vector<double> wakeAt;
    void NoteHole(int p, size_t i) { firstHole[p] = std::min(firstHole[p], i); }
  };
  std::map<int, LiveLists> live_;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  struct Delayed { Ref<GameObject> go; double at; };
  std::vector<Delayed> delayedDestroy_;
  std::vector<std::unique_ptr<SequenceTask>> tasks_;
  std::vector<std::unique_ptr<SceneService>> services_;
  std::unordered_map<std::type_index, SceneService*> serviceIndex_;
  std::function<void(Scene&)> builder_;
  bool reloadRequested_ = false;
  bool quitRequested_ = false;
  std::vector<Ref<GameObject>> moved_;
  bool notesSuspended_ = false;
  bool moveNotesKept_ = false;
  bool clearing_ = false;
  int64_t physicsSteps_ = 0;
  int64_t droppedSteps_ = 0;
  double stepBudget_ = 0;
  bool framesDrawn_ = false;
};

}  // namespace ry
