/*
 * Owns the game objects and drives them frame by frame. An object that is created or cloned joins
 * its parent's list or the roots; once it is active in play its components wake and enter
 * per-order lists, which Tick walks for each callback. Tick runs pending starts, fixed steps,
 * updates, sequences, late updates, the services' stages and then the destroy queue. Destroy only
 * queues, so objects outlast the callbacks of the frame, while DestroyImmediate acts at once. A
 * removed component leaves an empty slot that is squeezed out later, so the other indexes stay
 * good during a walk.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/core/log.h"
#include "platform/core/stop_request.h"
#include "platform/core/time.h"

namespace ry {

Scene::Scene() { current_ = this; }

// Objects go before the services, so their OnDisable and OnDestroy callbacks still find the
// services there. The current scene is given up only if no later scene has replaced it.
Scene::~Scene() {
  Clear();
  services_.clear();
  if (current_ == this) current_ = nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* Scene::NewObject(std::string name) {
  auto go = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = go.get();
  owned_[raw] = std::move(go);
  return raw;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  GameObject* go = NewObject(std::move(name));
  // A child takes its parent's state, so whatever is built under a template stays out of play too.
  go->inPlay_ = parent ? parent->gameObject()->inPlay_ : true;
  go->transform_.parent_ = parent;
  go->AttachToParentList();
  go->activeInHierarchy_ = !parent || parent->gameObject()->activeInHierarchy_;
  return go;
}

// Templates are kept apart from roots_, so Find and FindAllWithTag do not see them, and their
// components do not wake until a clone is placed in play.
GameObject* Scene::CreateTemplate(std::string name) {
  GameObject* go = NewObject(std::move(name));
  go->inPlay_ = false;
  templates_.push_back(go);
  return go;
}

void Scene::AttachRoot(GameObject* go) {
  // CreateTemplate has already listed its object, so the search prevents a second entry.
  if (go->inPlay_) roots_.push_back(go);
  else if (std::find(templates_.begin(), templates_.end(), go) == templates_.end()) templates_.push_back(go);
}

void Scene::DetachRoot(GameObject* go) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
  templates_.erase(std::remove(templates_.begin(), templates_.end(), go), templates_.end());
}

GameObject* Scene::CloneHierarchy(const GameObject* src, CloneContext& ctx) {
  GameObject* go = NewObject(src->name_);
  go->tag_ = src->tag_;
  go->layer_ = src->layer_;
  go->activeSelf_ = src->activeSelf_;
  // Out of play while it is being built: no callback may run until the whole copy exists and its
  // references are remapped.
  go->inPlay_ = false;
  const Transform& st = src->transform_;
  go->transform_.localPosition_ = st.localPosition_;
  go->transform_.localAngle_ = st.localAngle_;
  go->transform_.localScale_ = st.localScale_;
  ctx.Map(src, go);
  for (auto& c : src->components_) {
    std::unique_ptr<Component> copy = c->Clone();
    copy->owner_ = go;
    // Components are mapped as well as objects, so a Ref to either one inside the original can be
    // moved to its copy.
    ctx.Map(c.get(), copy.get());
    go->components_.push_back(std::move(copy));
  }
  for (Transform* ch : st.children_) {
    GameObject* child = CloneHierarchy(ch->gameObject(), ctx);
    child->transform_.parent_ = &go->transform_;
    go->transform_.children_.push_back(&child->transform_);
  }
  return go;
}

GameObject* Scene::Instantiate(const GameObject* original, Transform* parent) {
  if (!original) return nullptr;
  CloneContext ctx;
  // Refs register only between Begin and End, while the copies are made. Remap then redirects
  // those that point into the original; a Ref to something outside it has no mapping and keeps its
  // target.
  ctx.Begin();
  GameObject* clone = CloneHierarchy(original, ctx);
  ctx.End();
  ctx.Remap();
  clone->transform_.parent_ = parent;
  clone->inPlay_ = parent ? parent->gameObject()->inPlay_ : true;
  clone->AttachToParentList();
  clone->transform_.Changed();
  PlaceInPlay(clone, clone->inPlay_);
  return clone;
}

GameObject* Scene::Instantiate(const GameObject* original, Vec3 position, float rotation, Transform* parent) {
  if (!original) return nullptr;
  CloneContext ctx;
  ctx.Begin();
  GameObject* clone = CloneHierarchy(original, ctx);
  ctx.End();
  ctx.Remap();
  clone->transform_.parent_ = parent;
  clone->inPlay_ = parent ? parent->gameObject()->inPlay_ : true;
  clone->AttachToParentList();
  clone->transform_.Changed();
  // The position is set before PlaceInPlay, so Awake and OnEnable already see the final place.
  clone->transform_.SetPositionAndRotation(position, rotation);
  PlaceInPlay(clone, clone->inPlay_);
  return clone;
}

// Marks a freshly built hierarchy as in play (or not) and runs its creation callbacks.
void Scene::PlaceInPlay(GameObject* root, bool inPlay) {
  // Flags are settled for the whole hierarchy before any callback runs. This relies on parents
  // being visited first, because a child's active state is worked out from its parent's.
  root->ForEachInHierarchy([&](GameObject* g) {
    g->inPlay_ = inPlay;
    Transform* p = g->transform_.parent_;
    g->activeInHierarchy_ = g->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    OwnerFlagsChanged(g);
  });
  if (!inPlay) return;
  root->ForEachInHierarchy([&](GameObject* g) {
    if (!g->activeInHierarchy_ || g->destroying_) return;
    // The index and the repeated size check allow for Awake adding components to this object,
    // which may reallocate the vector.
    for (size_t i = 0; i < g->components_.size(); ++i) ActivateComponent(g->components_[i].get());
  });
}

void Scene::ComponentAttached(Component* c) {
  GameObject* g = c->owner_;
  // A component added to a template or an inactive object waits; PlaceInPlay or RefreshActivation
  // activates it later.
  if (g->inPlay_ && g->activeInHierarchy_) ActivateComponent(c);
}

// The object became (or is) active in play: Awake once, then OnEnable when enabled.
void Scene::ActivateComponent(Component* c) {
  if (c->destroyed_ || !c->owner_->activeInHierarchy_ || !c->owner_->inPlay_) return;
  if (!c->awoken_) {
    // Set before Awake is called, so that a nested activation from inside Awake cannot run it
    // twice.
    c->awoken_ = true;
    auto& bucket = live_[c->executionOrder()];
    // Remembered so that ForgetLive and NoteSleep look in the same bucket the component was put
    // in.
    c->liveOrder_ = c->executionOrder();
    for (int p = 0; p < 3; ++p) {
      c->liveIndex_[p] = bucket.phase[p].size();
      bucket.phase[p].push_back(c);
    }
    // wakeAt runs parallel to the update list: slot i of both belongs to the same component, so
    // they must grow and shrink together.
    bucket.wakeAt.push_back(c->sleepUntil_);
    c->Awake();
    // Awake may have deactivated the object or destroyed the component.
    if (c->destroyed_ || !c->owner_->activeInHierarchy_) return;
  }
  if (c->enabled_ && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    // A component disabled and enabled again before its Start is queued twice; RunPendingStarts
    // skips the second entry because started_ is set by then.
    if (!c->started_) pendingStart_.emplace_back(c);
    c->OnEnable();
  }
}

// OnDisable runs only to answer an earlier OnEnable. The flag is cleared first, so a nested call
// does nothing, and the component's sequences stop before the callback.
void Scene::DeactivateComponent(Component* c) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    StopSequences(c);
    c->OnDisable();
  }
}

void Scene::ComponentEnabledChanged(Component* c) {
  GameObject* g = c->owner_;
  if (!g->inPlay_ || !g->activeInHierarchy_ || !c->awoken_) return;
  if (c->enabled_) ActivateComponent(c);
  else DeactivateComponent(c);
}

// Copies the object's two flags into its components so that ForEachLive need not read the object.
// Changing either flag without calling this leaves the copies stale, which the assert there
// checks.
void Scene::OwnerFlagsChanged(GameObject* g) {
  const bool live = g->inPlay_ && g->activeInHierarchy_;
  for (auto& c : g->components_) c->ownerLive_ = live;
}

void Scene::RefreshActivation(GameObject* go) {
  // First every object's new state, so callbacks see the whole hierarchy as it now is;
  // then the callbacks, parents before children.
  std::vector<std::pair<Ref<GameObject>, bool>> changed;
  go->ForEachInHierarchy([&](GameObject* g) {
    Transform* p = g->transform_.parent_;
    bool now = g->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now != g->activeInHierarchy_) {
      g->activeInHierarchy_ = now;
      OwnerFlagsChanged(g);
      changed.emplace_back(g, now);
    }
  });
  for (auto& [ref, now] : changed) {
    GameObject* g = ref.get();
    // An earlier callback may have destroyed this object or switched it again, in which case the
    // recorded change no longer holds and is skipped.
    if (!g || !g->inPlay_ || g->activeInHierarchy_ != now) continue;
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (now) ActivateComponent(c);
      else DeactivateComponent(c);
    }
  }
}

GameObject* Scene::Find(const std::string& name) const {
  GameObject* found = nullptr;
  for (GameObject* r : roots_) {
    r->ForEachInHierarchy([&](GameObject* g) {
      // The walk cannot be stopped early, so the test on found keeps the first match.
      if (!found && g->activeInHierarchy_ && g->name_ == name) found = g;
    });
    if (found) break;
  }
  return found;
}

std::vector<GameObject*> Scene::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* r : roots_)
    r->ForEachInHierarchy([&](GameObject* g) {
      if (g->activeInHierarchy_ && g->tag_ == tag) out.push_back(g);
    });
  return out;
}

std::vector<Ref<GameObject>> Scene::TakeMoved() {
  std::vector<Ref<GameObject>> out = std::move(moved_);
  moved_.clear();
  // Cleared together with the list, so that no object is marked as noted while it is absent from
  // it.
  for (auto& r : out)
    if (GameObject* g = r.get()) g->movedNoted_ = false;
  return out;
}

// ---------------------------------------------------------------- destruction

void Scene::Destroy(GameObject* go, float delay) {
  if (!go || go->destroying_) return;
  // With a delay of 2 asked for at time 10, the object is queued by the first ProcessDestroyQueue
  // that sees time 12 or later. Until then it is not marked, so a plain Destroy can still come
  // first.
  if (delay > 0) {
    delayedDestroy_.push_back({Ref<GameObject>(go), Time::time() + delay});
    return;
  }
  // Marking the whole hierarchy now makes further Destroy calls on it or its children do nothing,
  // while the objects themselves live until the queue is processed.
  go->ForEachInHierarchy([](GameObject* g) { g->destroying_ = true; });
  destroyQueue_.emplace_back(go);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  // The same component may be queued twice; the second Ref reads as none once the first has been
  // handled.
  destroyComponentQueue_.emplace_back(c);
}

void Scene::DestroyImmediate(GameObject* go) {
  if (go) DestroyNow(go);
}
void Scene::DestroyImmediate(Component* c) {
  if (c) DestroyComponentNow(c);
}

void Scene::DestroyNow(GameObject* go) {
  // Callbacks first, for the whole hierarchy, while everything can still be read.
  std::vector<Ref<GameObject>> all;
  // The hierarchy is listed as Refs before any callback, so an object that a callback destroys
  // simply reads as none in the later passes.
  go->ForEachInHierarchy([&](GameObject* g) {
    g->destroying_ = true;
    all.emplace_back(g);
  });
  // Every OnDisable in the hierarchy comes before the first OnDestroy.
  for (auto& r : all)
    if (GameObject* g = r.get())
      for (size_t i = 0; i < g->components_.size(); ++i) DeactivateComponent(g->components_[i].get());
  for (auto& r : all)
    if (GameObject* g = r.get())
      for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        // A component that never woke gets no OnDestroy. The flag is set before the call so that
        // nested destruction cannot repeat it.
        if (c->awoken_ && !c->destroyed_) {
          c->destroyed_ = true;
          c->OnDestroy();
        }
      }
  if (!go->IsAlive()) return;
  go->DetachFromParentList();
  go->transform_.parent_ = nullptr;
  // Free children before parents; components die with their object.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* g = it->get();
    if (!g) continue;
    for (auto& c : g->components_) {
      StopSequences(c.get());
      // The live lists hold plain pointers, so the slots must be emptied before the erase below
      // frees the component.
      ForgetLive(c.get());
    }
    owned_.erase(g);
  }
}

void Scene::DestroyComponentNow(Component* c) {
  if (!c->IsAlive()) return;
  DeactivateComponent(c);
  if (c->awoken_ && !c->destroyed_) {
    c->destroyed_ = true;
    c->OnDestroy();
  }
  StopSequences(c);
  ForgetLive(c);
  auto& v = c->owner_->components_;
  auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; });
  if (it != v.end()) v.erase(it);
}

void Scene::ProcessDestroyQueue() {
  // The index moves on only when the entry stays, because an erase shifts the next entry into slot
  // i.
  for (size_t i = 0; i < delayedDestroy_.size();) {
    if (!delayedDestroy_[i].go) {
      delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<long>(i));
    } else if (Time::time() >= delayedDestroy_[i].at) {
      GameObject* g = delayedDestroy_[i].go.get();
      delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<long>(i));
      Destroy(g);
    } else {
      ++i;
    }
  }
  // OnDestroy may queue more; keep going until the queues are empty.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    // Each queue is moved out before it is walked, so callbacks can add to the member without
    // disturbing the loop; the outer loop picks up what they added.
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& r : comps)
      if (Component* c = r.get()) DestroyComponentNow(c);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : objs)
      if (GameObject* g = r.get()) DestroyNow(g);
  }
  // Compact the lists of live components.
  for (auto& [order, lists] : live_)
    for (int p = 0; p < 3; ++p) {
      auto& list = lists.phase[p];
      // firstHole is SIZE_MAX when nothing was removed, so an untouched list costs one comparison.
      if (lists.firstHole[p] >= list.size()) {
        lists.firstHole[p] = SIZE_MAX;
        continue;
      }
      // Takes [a, empty, b, c] with its first hole at 1: b moves to slot 1, c to slot 2, and the
      // list shrinks to three. Order is kept, and each liveIndex_ follows its component.
      size_t w = lists.firstHole[p];
      for (size_t i = w; i < list.size(); ++i)
        if (list[i]) {
          list[i]->liveIndex_[p] = w;
          if (p == kUpdatePhase) lists.wakeAt[w] = lists.wakeAt[i];
          list[w++] = list[i];
        }
      list.resize(w);
      if (p == kUpdatePhase) lists.wakeAt.resize(w);
      lists.firstHole[p] = SIZE_MAX;
    }
}

void Scene::Clear() {
  clearing_ = true;
  // A copy, because DestroyNow takes each root out of roots_.
  auto roots = roots_;
  for (GameObject* r : roots) DestroyNow(r);
  roots_.clear();
  owned_.clear();  // templates and anything left over; they never ran callbacks
  templates_.clear();
  live_.clear();
  pendingStart_.clear();
  destroyQueue_.clear();
  destroyComponentQueue_.clear();
  delayedDestroy_.clear();
  moved_.clear();
  // A coroutine handle does not free its frame, so the sequences that are left must be destroyed
  // by hand.
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
  tasks_.clear();
  // Services are told last, when the objects and sequences are gone.
  for (auto& s : services_) s->Cleared();
  clearing_ = false;
}

void Scene::Build() {
  if (builder_) builder_(*this);
}

// ---------------------------------------------------------------- frame

void Scene::ForgetLive(Component* c) {
  auto it = live_.find(c->liveOrder_);
  for (int p = 0; p < 3; ++p) {
    if (it != live_.end()) {
      auto& list = it->second.phase[p];
      // The slot is emptied only if it still holds this component, and it is not erased, since
      // that would shift the indexes of all those after it.
      if (c->liveIndex_[p] < list.size() && list[c->liveIndex_[p]] == c) {
        list[c->liveIndex_[p]] = nullptr;
        it->second.NoteHole(p, c->liveIndex_[p]);
      }
    }
    // SIZE_MAX means "in no list", which NoteSleep tests for.
    c->liveIndex_[p] = SIZE_MAX;
  }
}

// Lower execution orders first; within one, in the order the components were created.
// The lists hold thousands of components spread over memory: each is asked for a little
// ahead of its turn (its first three cache lines: the engine's fields, then the component's
// own first fields, where busy components keep what they read each time), so the walk waits
// on memory less; what it needs of the component's object is copied into the component.
// Asking ahead never changes what runs.
template <class F> void Scene::ForEachLive(int phase, F&& f) {
  const uint8_t skipFlag = static_cast<uint8_t>(1u << phase);
  constexpr size_t kAhead = 8;
  const double now = Time::time();
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    auto& list = it->second.phase[phase];
    const auto& wakeAt = it->second.wakeAt;
    // The size is taken once, so components appended to this list during the walk wait for the
    // next one; the second test covers a list that shrinks.
    size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
      if (phase == kUpdatePhase && wakeAt[i] > now) continue;  // asleep: not even looked at
      if (i + kAhead < list.size()) {
        Component* far = list[i + kAhead];
        if (far && !(phase == kUpdatePhase && wakeAt[i + kAhead] > now)) {
          __builtin_prefetch(far);
          __builtin_prefetch(reinterpret_cast<const char*>(far) + 64);
          __builtin_prefetch(reinterpret_cast<const char*>(far) + 128);
        }
      }
      Component* c = list[i];
      if (!c) continue;
      if (c->skip_ & skipFlag) {  // it does not handle this callback: off the list for good
        list[i] = nullptr;
        it->second.NoteHole(phase, i);
        c->liveIndex_[phase] = SIZE_MAX;
        continue;
      }
      // Component::isActiveAndEnabled, here where the call costs nothing.
      assert(c->ownerLive_ == (c->owner_->inPlay_ && c->owner_->activeInHierarchy_));
      // started_ holds these callbacks back until Start has run.
      if (c->started_ && c->enabled_ && c->awoken_ && !c->destroyed_ && c->ownerLive_) f(c);
    }
  }
}

// Copies the component's sleep time into its update slot, so the walk can pass over it without
// touching its memory. A component that has not woken yet has no slot; ActivateComponent copies
// the time when it adds one.
void Scene::NoteSleep(Component* c) {
  size_t i = c->liveIndex_[kUpdatePhase];
  if (i == SIZE_MAX) return;
  auto it = live_.find(c->liveOrder_);
  if (it != live_.end() && i < it->second.wakeAt.size()) it->second.wakeAt[i] = c->sleepUntil_;
}

void Scene::RunPendingStarts() {
  // Start may create or enable further components, so this repeats until none are waiting.
  while (!pendingStart_.empty()) {
    auto batch = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : batch) {
      Component* c = r.get();
      // A component disabled before its turn is dropped here; ActivateComponent queues it again
      // when it is next enabled.
      if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->Start();
    }
  }
}

void Scene::Tick(float unscaledDt) {
  int steps = Time::BeginFrame(unscaledDt);
  RunPendingStarts();
  const auto stepsStart = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; ++s) {
    // The first due step runs whatever the budget, so slow steps cannot halt the simulation
    // entirely. If 5 steps are due and the budget is spent after 2, the other 3 are dropped and
    // counted.
    if (s > 0 && (StopRequest::Asked() ||
                  (stepBudget_ > 0 &&
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - stepsStart).count() >= stepBudget_))) {
      Time::DropSteps(steps - s);
      droppedSteps_ += steps - s;
      break;
    }
    Time::SetInFixedStep(true);
    ForEachLive(kFixedUpdatePhase, [](Component* c) { c->FixedUpdate(); });
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->FixedStep();
    ++physicsSteps_;
    Time::SetInFixedStep(false);
    // Components created during a step are started here, so they can take part in the next step of
    // the same frame.
    RunPendingStarts();
  }
  const double now = Time::time();
  ForEachLive(kUpdatePhase, [now](Component* c) {
    // The component's own sleepUntil_ decides; wakeAt is a copy that only lets the walk skip
    // early.
    if (c->sleepUntil_ <= now) c->Update();
  });
  ResumeSequences(false);
  ForEachLive(kLateUpdatePhase, [](Component* c) { c->LateUpdate(); });
  framesDrawn_ = false;
  for (size_t i = 0; i < services_.size(); ++i) framesDrawn_ = framesDrawn_ || services_[i]->DrawsFrames();
  // Separate loops, so that every service finishes one stage before any service begins the next.
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->PreRender();
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->Render();
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->PostRender();
  ResumeSequences(true);
  ProcessDestroyQueue();
  // When nobody keeps the notes they are thrown away each frame, so the list does not grow without
  // end.
  if (!moveNotesKept_) TakeMoved();
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->EndOfFrame();
  // A reload waits until here, when no component walk or sequence pass is under way. The request
  // is cleared first, so one made during Build is kept for the next frame.
  if (reloadRequested_) {
    reloadRequested_ = false;
    Clear();
    Build();
  }
}

// ---------------------------------------------------------------- sequences

void Scene::StartSequence(Component* owner, Sequence seq) {
  if (!seq.valid()) return;
  if (!owner || !owner->isActiveAndEnabled()) {
    Log::Warning(std::string("A sequence cannot start on an inactive or disabled component: ") +
                 (owner ? owner->TypeName() : "none"));
    return;
  }
  auto task = std::make_unique<SequenceTask>();
  task->owner = owner;
  task->root = seq.Release();
  task->root.promise().task = task.get();
  task->leaf = task->root;
  // The reference stays good when tasks_ grows, since the vector holds pointers and the task
  // itself does not move.
  SequenceTask& t = *task;
  tasks_.push_back(std::move(task));
  // The sequence runs at once, inside this call, up to its first wait.
  RunTask(t);
}

void Scene::RunTask(SequenceTask& t) {
  // Emptied before resuming, so that an old wait cannot carry over into the next suspension.
  t.wait = {};
  t.running = true;
  std::coroutine_handle<> leaf = t.leaf;
  leaf.resume();
  t.running = false;
  // A coroutine may be destroyed only while it is suspended, so a stop asked for while it ran is
  // carried out here. Destroying the handle is followed by clearing it, so it is not destroyed
  // twice.
  if (t.stopRequested || t.finished) {
    if (t.root) t.root.destroy();
    t.root = {};
    t.finished = true;
  }
}

// Finished tasks stay in tasks_ until ResumeSequences sweeps them out, so calling this from a
// sequence does not shift the indexes that loop is using.
void Scene::StopSequences(Component* owner) {
  for (auto& t : tasks_) {
    if (t->owner != owner || t->finished) continue;
    if (t->running) {
      t->stopRequested = true;  // it is on the stack; finish it when it suspends
    } else {
      if (t->root) t->root.destroy();
      t->root = {};
      t->finished = true;
    }
  }
}

size_t Scene::runningSequences() const {
  size_t n = 0;
  for (auto& t : tasks_)
    if (!t->finished) ++n;
  return n;
}

void Scene::ResumeSequences(bool endOfFrame) {
  int64_t frame = Time::frameCount();
  // Sequences started during this pass have already run to their first wait, so they are left for
  // a later pass.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceTask& t = *tasks_[i];
    if (t.finished || t.running) continue;
    const WaitState& w = t.wait;
    bool ready = false;
    if (endOfFrame) {
      // End-of-frame waits have no frame test, so one set during Update resumes in the same frame.
      // The other waits must be from an earlier frame: a zero-length wait set in frame 7 resumes
      // in frame 8 at the soonest.
      ready = w.kind == WaitState::Kind::EndOfFrame;
    } else if (w.setFrame < frame) {
      switch (w.kind) {
        case WaitState::Kind::NextFrame: ready = true; break;
        // The small slack lets a time that rounding left just under the deadline count as reached,
        // rather than costing another frame.
        case WaitState::Kind::ScaledUntil: ready = Time::time() >= w.until - 1e-9; break;
        case WaitState::Kind::RealUntil: ready = Time::unscaledTime() >= w.until - 1e-9; break;
        case WaitState::Kind::Condition: ready = !w.condition || w.condition(); break;
        default: break;
      }
    }
    if (ready) RunTask(t);
  }
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& t) { return t->finished; }), tasks_.end());
}

}  // namespace ry
