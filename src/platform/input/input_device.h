// The current frame's input, for game code, and the backend seam that produces it.
//
// The frame loop calls InputDevice::Sample(backend) once at the start of each frame; game
// code then reads InputDevice's static accessors for the rest of the frame. Backends:
// SdlInputBackend (the real devices) and ScriptedInputBackend (tests, --script).
#pragma once
#include <string_view>
#include <vector>

#include "platform/input/input_state.h"

namespace ry {

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Applies this frame's events to `next`, which arrives as the previous frame carried
  // over (see InputState::NextFrame).
  virtual void Sample(InputState& next) = 0;
};

class InputDevice {
 public:
  // Builds the new frame's state from the previous one and the backend's events and makes
  // it current. On a mobile platform the mouse position follows the first touch, as the
  // platform reports its primary pointer there.
  static void Sample(InputBackend& backend);
  static const InputState& State() { return current_; }

  static const std::vector<Touch>& Touches() { return current_.touches; }
  static int TouchCount() { return static_cast<int>(current_.touches.size()); }
  // The i-th touch of the list; an empty record (all zero) when there is none.
  static Touch GetTouch(int i);

  static Vec2 MousePosition() { return current_.mousePosition; }
  // Buttons: 0 primary, 1 secondary, 2 middle.
  static bool GetMouseButtonDown(int button) { return current_.MouseDown(button); }
  static bool GetMouseButton(int button) { return current_.MouseHeld(button); }
  static bool GetMouseButtonUp(int button) { return current_.MouseUp(button); }
  static float MouseScrollDelta() { return current_.wheelDelta; }

  // Keys by SDL key name, any case: "Q", "Left Shift", "Space", "Escape", "F11".
  static bool GetKeyDown(std::string_view name) { return current_.KeyDown(name); }
  static bool GetKey(std::string_view name) { return current_.KeyHeld(name); }
  static bool GetKeyUp(std::string_view name) { return current_.KeyUp(name); }
  static const std::string& TypedText() { return current_.text; }

  static int WindowWidth() { return current_.windowWidth; }
  static int WindowHeight() { return current_.windowHeight; }
  // The window size until a backend reports another (also for headless runs).
  static void SetWindowSize(int width, int height);
  static bool QuitRequested() { return current_.quitRequested; }

  // Whether the touch screen is the pointer (true on phones; the --touch flag on desktop).
  static bool IsMobile() { return mobile_; }
  static void SetMobile(bool mobile);

  // Back to program start: no input, default window size, platform's own mobile setting.
  static void Reset();

 private:
  static constexpr bool kPlatformIsMobile =
#if defined(__ANDROID__) || defined(RAGYARD_IOS)
      true;
#else
      false;
#endif
  static inline InputState current_{};
  static inline bool mobile_ = kPlatformIsMobile;
};

}  // namespace ry
