// Sequences: work that waits, written as C++20 coroutines owned by a component.
//
//   Sequence Blink(SpriteRenderer* r) {
//     r->SetEnabled(true);
//     co_await WaitSeconds(2);        // scaled game time
//     r->SetEnabled(false);
//   }
//   StartSequence(Blink(renderer));
//
// A sequence runs at once up to its first wait. Waiting for the next frame, game or
// real seconds or a condition resumes after the frame's per-frame updates; waiting for
// the end of the frame resumes after rendering. A sequence may await another sequence.
// Disabling or destroying the owner stops every sequence it started.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace ry {

class Component;
struct SequenceTask;

struct WaitState {
  enum class Kind { None, NextFrame, EndOfFrame, ScaledUntil, RealUntil, Condition };
  Kind kind = Kind::None;
  double until = 0;                 // for the timed waits
  int64_t setFrame = 0;             // frame in which the wait began
  std::function<bool()> condition;  // for Condition
};

class Sequence {
 public:
  struct promise_type {
    SequenceTask* task = nullptr;  // the top-level run this frame belongs to
    std::coroutine_handle<> continuation;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return bool(handle_); }

  // Awaiting a sequence runs it as part of this one; this one resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    handle_.promise().task = parent.promise().task;
    handle_.promise().continuation = parent;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// --- what a sequence can wait for
struct Awaiter {
  WaitState wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() const noexcept {}
};
Awaiter NextFrame();
Awaiter EndOfFrame();
Awaiter WaitSeconds(float scaledSeconds);
Awaiter WaitRealSeconds(float realSeconds);
Awaiter WaitUntil(std::function<bool()> condition);

// A running top-level sequence (owned by the scene's scheduler).
struct SequenceTask {
  Component* owner = nullptr;
  Sequence::Handle root;
  std::coroutine_handle<> leaf;  // the innermost frame, suspended on `wait`
  WaitState wait;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

}  // namespace ry
