/*
 * Turns SDL's queued events into changes on the InputState of the frame being sampled. Sample
 * drains the queue, shows each event to the hook if one is set, then passes it to Handle, which
 * picks the matching change by event type. Mouse and finger positions are scaled to drawable
 * pixels on the way. Finger events also go through a map from SDL's device and finger pair to a
 * small id; an entry lives from finger down to finger up, across Sample calls.
 */
#include "platform/input/sdl_input_backend.h"

#include "platform/core/screen.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace ry {
namespace {

// Other buttons, such as the side ones, give -1, which Handle passes on unfiltered, so PressMouse
// and ReleaseMouse must accept it.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kPrimaryButton;
    case SDL_BUTTON_RIGHT: return kSecondaryButton;
    case SDL_BUTTON_MIDDLE: return kMiddleButton;
    default: return -1;
  }
}

std::string KeyName(const SDL_Keysym& key) {
  // SDL_GetKeyName may hand back a shared buffer: copy at once.
  std::string name = SDL_GetKeyName(key.sym);
  // A key whose symbol has no name goes by its physical position instead; the result is still
  // empty when SDL names neither.
  if (name.empty()) name = SDL_GetScancodeName(key.scancode);
  return name;
}

// A finger's normalised window position in screen pixels.
Vec2 FingerPixels(const SDL_TouchFingerEvent& f, const InputState& next) {
  // Sizes here are in window points, hence the dpi factor below: x 0.5 in an 800 point wide window
  // at scale 2 gives pixel 800.
  int w = next.windowWidth, h = next.windowHeight;
  if (SDL_Window* window = f.windowID ? SDL_GetWindowFromID(f.windowID) : nullptr) SDL_GetWindowSize(window, &w, &h);
  float dpi = Screen::dpiScale();
  return {f.x * static_cast<float>(w) * dpi, f.y * static_cast<float>(h) * dpi};
}

// SDL reports the mouse in window points; the game works in screen (drawable) pixels,
// which differ on high-DPI displays.
Vec2 MousePixels(int x, int y) {
  float dpi = Screen::dpiScale();
  return {static_cast<float>(x) * dpi, static_cast<float>(y) * dpi};
}

}  // namespace

void SdlInputBackend::SetMouseEmulatesTouch(bool on) { SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, on ? "1" : "0"); }

void SdlInputBackend::Sample(InputState& next) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (hook_) hook_(event);
    Handle(event, next);
    // Freed last because the hook and Handle both read it; a hook must copy the text rather than
    // keep the pointer.
    if (event.type == SDL_TEXTEDITING_EXT) SDL_free(event.editExt.text);  // the event owns it
  }
}

int SdlInputBackend::FingerIdFor(int64_t touchId, int64_t fingerId, const InputState& next, bool allocate) {
  auto key = std::make_pair(touchId, fingerId);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The smallest id neither held by a finger nor still listed (a touch ending this frame).
  for (int id = 0;; ++id) {
    // With fingers on 0 and 2 and an ended touch 1 still listed, a new finger gets 3; reusing 1
    // would mix two touches under one id.
    bool taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; }) ||
                 next.FindTouch(id) != nullptr ||
                 std::any_of(next.deferredTouches.begin(), next.deferredTouches.end(),
                             [&](const TouchEvent& e) { return e.fingerId == id; });
    if (!taken) return fingers_[key] = id;
  }
}

void SdlInputBackend::Handle(const SDL_Event& event, InputState& next) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      next.MoveMouse(MousePixels(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Moving first makes the press or release land at the event's own position, even without a
      // motion event before it.
      next.MoveMouse(MousePixels(event.button.x, event.button.y));
      int button = ButtonIndex(event.button.button);
      if (event.type == SDL_MOUSEBUTTONDOWN) next.PressMouse(button);
      else next.ReleaseMouse(button);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float delta = event.wheel.preciseY;
      // Flipped devices report the opposite sign, so -1 becomes 1.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      next.Scroll(delta);
      break;
    }
    case SDL_KEYDOWN:
      // Holding a key makes the system resend key downs; only the first counts as a press.
      if (!event.key.repeat) next.PressKey(KeyName(event.key.keysym));
      break;
    case SDL_KEYUP:
      next.ReleaseKey(KeyName(event.key.keysym));
      break;
    case SDL_TEXTINPUT:
      next.TypeText(event.text.text);
      break;
    case SDL_TEXTEDITING:
      next.composition = event.edit.text;
      next.compositionCaret = event.edit.start;
      break;
    case SDL_TEXTEDITING_EXT:  // a composition longer than SDL_TEXTEDITING's 32 bytes
      next.composition = event.editExt.text ? event.editExt.text : "";
      next.compositionCaret = event.editExt.start;
      break;
    case SDL_FINGERDOWN: {
      int id = FingerIdFor(event.tfinger.touchId, event.tfinger.fingerId, next, true);
      next.ApplyTouch({id, TouchPhase::Began, FingerPixels(event.tfinger, next)});
      break;
    }
    case SDL_FINGERMOTION: {
      // A finger whose down was never handled gets -1, and its motion is dropped.
      int id = FingerIdFor(event.tfinger.touchId, event.tfinger.fingerId, next, false);
      if (id >= 0) next.ApplyTouch({id, TouchPhase::Moved, FingerPixels(event.tfinger, next)});
      break;
    }
    case SDL_FINGERUP: {
      int id = FingerIdFor(event.tfinger.touchId, event.tfinger.fingerId, next, false);
      if (id < 0) break;
      next.ApplyTouch({id, TouchPhase::Ended, FingerPixels(event.tfinger, next)});
      // Erasing comes after the lookup and the Ended touch; the id stays taken while `next` still
      // lists that touch.
      fingers_.erase({event.tfinger.touchId, event.tfinger.fingerId});
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Kept in points, as FingerPixels applies the dpi scale itself; storing pixels would scale
        // twice.
        next.windowWidth = event.window.data1;
        next.windowHeight = event.window.data2;
      }
      break;
    case SDL_QUIT:
      next.quitRequested = true;
      break;
    default:
      break;
  }
}

}  // namespace ry
