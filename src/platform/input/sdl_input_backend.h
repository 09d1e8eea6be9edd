// Input from SDL's event queue: mouse, wheel, keyboard, text, touch screen, window size
// and quit.
//
// Needs no window: it only reads events, so it can be built and fed events with just
// SDL's event subsystem running (SDL_Init(SDL_INIT_EVENTS)). Touch fingers get small ids
// 0, 1, 2... in order of arrival; an id is free again once its touch has gone from the
// list. Finger positions are SDL's normalised window coordinates scaled to the window's
// size in pixels (the event's window, else the last known size).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/input/input_device.h"

union SDL_Event;

namespace ry {

class SdlInputBackend : public InputBackend {
 public:
  // Drains SDL's event queue into `next`.
  void Sample(InputState& next) override;
  // Applies one event (Sample calls it for each event it polls).
  void Handle(const SDL_Event& event, InputState& next);
  // Sees every polled event before it is handled (the UI layer, window management).
  void SetEventHook(std::function<void(const SDL_Event&)> hook) { hook_ = std::move(hook); }
  // On: mouse presses also arrive as touches (trying the touch path on a desktop, --touch).
  static void SetMouseEmulatesTouch(bool on);

 private:
  int FingerIdFor(int64_t touchId, int64_t fingerId, const InputState& next, bool allocate);

  std::map<std::pair<int64_t, int64_t>, int> fingers_;  // SDL touch device + finger -> our id
  std::function<void(const SDL_Event&)> hook_;
};

}  // namespace ry
