/*
 * Passes control between coroutines and the scene's scheduler. A wait records its condition and
 * the suspended frame in the SequenceTask, which the scene polls and resumes; a nested sequence
 * that ends hands over directly to the one awaiting it. A promise needs its task set before it
 * first waits, or nothing is recorded to resume it.
 */
#include "platform/core/sequence.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/core/time.h"

namespace ry {

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.task) p.task->leaf = p.continuation;
    return p.continuation;
  }
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A sequence failed: ") + e.what());
  } catch (...) {
    Log::Error("A sequence failed");
  }
  // The coroutine is still on the stack, so it is only flagged; RunTask destroys the run once
  // resume returns.
  if (task) task->stopRequested = true;
}

void Awaiter::await_suspend(Sequence::Handle h) noexcept {
  SequenceTask* t = h.promise().task;
  if (!t) return;
  t->wait = wait;
  t->wait.setFrame = Time::frameCount();
  t->leaf = h;
}

namespace {
WaitState Wait(WaitState::Kind k) {
  WaitState w;
  w.kind = k;
  return w;
}
}  // namespace

Awaiter NextFrame() { return {Wait(WaitState::Kind::NextFrame)}; }
Awaiter EndOfFrame() { return {Wait(WaitState::Kind::EndOfFrame)}; }
Awaiter WaitSeconds(float s) {
  WaitState w = Wait(WaitState::Kind::ScaledUntil);
  w.until = Time::time() + s;
  return {w};
}
Awaiter WaitRealSeconds(float s) {
  WaitState w = Wait(WaitState::Kind::RealUntil);
  w.until = Time::unscaledTime() + s;
  return {w};
}
Awaiter WaitUntil(std::function<bool()> condition) {
  WaitState w = Wait(WaitState::Kind::Condition);
  w.condition = std::move(condition);
  return {w};
}

}  // namespace ry
