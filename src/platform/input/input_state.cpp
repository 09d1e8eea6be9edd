/*
 * Turns raw changes to mouse, keys and fingers into one frame's state, keeping the down and up
 * edges in step with what is held. Press and Release calls ignore changes that alter nothing,
 * while ApplyTouch adds or updates the finger's entry or queues the change in deferredTouches.
 * NextFrame builds the following state from this one and replays that queue into it through the
 * same ApplyTouch, so a change may be put off more than once.
 */
#include "platform/input/input_state.h"

#include <algorithm>

#include "platform/core/log.h"

namespace ry {

std::string InputState::KeyId(std::string_view name) {
  std::string id(name);
  for (char& c : id) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return id;
}

const Touch* InputState::FindTouch(int fingerId) const {
  auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
  return it == touches.end() ? nullptr : &*it;
}

Touch* InputState::FindTouchMutable(int fingerId) { return const_cast<Touch*>(FindTouch(fingerId)); }

void InputState::PressMouse(int button) {
  if (!InRange(button) || mouseHeld[button]) return;
  mouseDown[button] = true;
  mouseHeld[button] = true;
}

void InputState::ReleaseMouse(int button) {
  if (!InRange(button) || !mouseHeld[button]) return;
  mouseHeld[button] = false;
  mouseUp[button] = true;
}

int InputState::KeyPressCount(std::string_view name) const {
  auto it = keyPresses.find(KeyId(name));
  return it == keyPresses.end() ? 0 : it->second;
}

void InputState::PressKey(std::string_view name) {
  std::string id = KeyId(name);
  // A repeat while the key is held stops here, so it isn't counted. Down, up, down within one
  // frame gives a count of 2, though keysDown holds the name once.
  if (id.empty() || keysHeld.count(id)) return;
  keysDown.insert(id);
  keysHeld.insert(id);
  ++keyPresses[id];
}

void InputState::ReleaseKey(std::string_view name) {
  std::string id = KeyId(name);
  if (!keysHeld.erase(id)) return;
  keysUp.insert(id);
}

bool InputState::ApplyTouch(const TouchEvent& e) {
  Touch* t = FindTouchMutable(e.fingerId);
  // Began and Ended/Cancelled only ever stand in the list in the frame they happened
  // (the carry-over turns Began into Stationary and drops ended touches), so one of them
  // here means this frame already shows a phase that the new change would overwrite.
  bool held = std::any_of(deferredTouches.begin(), deferredTouches.end(),
                          [&](const TouchEvent& d) { return d.fingerId == e.fingerId; });
  // The `held` test keeps a finger's changes in order: once one is queued, later ones queue behind
  // it. Began, Moved, Ended in one frame shows Began now, and both others are applied in the next.
  if (held || (t && (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended ||
                     t->phase == TouchPhase::Cancelled))) {
    deferredTouches.push_back(e);
    return true;
  }
  if (e.phase == TouchPhase::Began) {
    if (t || !e.position) return false;
    touches.push_back(Touch{e.fingerId, *e.position, {}, TouchPhase::Began});
    return true;
  }
  if (!t) return false;
  if (e.phase == TouchPhase::Moved && !e.position) return false;
  if (e.position) {
    // Adds up over the frame: x going 10, 13, 18 gives 3 + 5 = 8.
    t->deltaPosition += *e.position - t->position;
    t->position = *e.position;
  }
  // A finger that moved earlier this frame stays Moved when told it is now still.
  if (!(e.phase == TouchPhase::Stationary && t->phase == TouchPhase::Moved)) t->phase = e.phase;
  return true;
}

InputState InputState::NextFrame() const {
  InputState n;
  for (const Touch& t : touches) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) continue;
    n.touches.push_back(Touch{t.fingerId, t.position, {}, TouchPhase::Stationary});
  }
  n.mousePosition = mousePosition;
  n.mouseHeld = mouseHeld;
  n.keysHeld = keysHeld;
  n.composition = composition;
  n.compositionCaret = compositionCaret;
  n.windowWidth = windowWidth;
  n.windowHeight = windowHeight;
  n.isMobile = isMobile;
  n.quitRequested = quitRequested;
  // Runs after the carry-over, when Began has become Stationary and ended fingers are gone, so the
  // queued changes can now fit.
  for (const TouchEvent& e : deferredTouches) {
    if (!n.ApplyTouch(e)) Log::Warning("Dropped a touch change for finger " + std::to_string(e.fingerId) +
                                       " that no longer fits the touches on screen");
  }
  return n;
}

}  // namespace ry
