// One frame of input: touches, mouse, wheel, keys, typed text, window size.
//
// A frame's state starts as the previous frame carried over (NextFrame: held buttons and
// keys stay held, touches that did not end become Stationary, the per-frame edges are
// cleared) and the backend then applies the frame's events through the Press/Release/
// ApplyTouch calls below, which keep the edges and the held state consistent.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace ry {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Positions are screen pixels, origin top-left.
struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// A change to one finger, as a backend reports it. The position may be left out for
// stationary, ended and cancelled (the finger stays where it was).
struct TouchEvent {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  std::optional<Vec2> position;
};

// Mouse buttons by index.
enum MouseButton : int { kPrimaryButton = 0, kSecondaryButton = 1, kMiddleButton = 2 };
constexpr int kMouseButtonCount = 3;

struct InputState {
  // --- data
  // Current touches in order of arrival. A touch that ended or was cancelled is listed
  // with that phase for one frame and is gone from the next.
  std::vector<Touch> touches;
  Vec2 mousePosition;  // screen pixels, origin top-left
  // Pressed this frame / held (already true in the frame of the press) / released this frame.
  std::array<bool, kMouseButtonCount> mouseDown{}, mouseHeld{}, mouseUp{};
  float wheelDelta = 0;  // this frame; positive = forward (away from the player)
  // Keys by SDL key name, stored lower-case ("q", "left shift", "space", "f11").
  std::set<std::string> keysDown, keysHeld, keysUp;
  // How many times each key went down this frame (a slow frame may hold several presses).
  std::map<std::string, int> keyPresses;
  std::string text;  // UTF-8 typed this frame (for text fields)
  // What an input method is composing and has not yet committed (shown in the focused
  // field, not part of its text), with the caret inside it in code points. It stays
  // until the input method changes or ends it (an empty text).
  std::string composition;
  int compositionCaret = 0;
  int windowWidth = 1280, windowHeight = 720;
  bool isMobile = false;
  bool quitRequested = false;  // stays set once the platform asked to quit

  // --- queries (out-of-range buttons and unknown keys read as false)
  const Touch* FindTouch(int fingerId) const;
  bool MouseDown(int button) const { return InRange(button) && mouseDown[button]; }
  bool MouseHeld(int button) const { return InRange(button) && mouseHeld[button]; }
  bool MouseUp(int button) const { return InRange(button) && mouseUp[button]; }
  bool KeyDown(std::string_view name) const { return keysDown.count(KeyId(name)) != 0; }
  bool KeyHeld(std::string_view name) const { return keysHeld.count(KeyId(name)) != 0; }
  bool KeyUp(std::string_view name) const { return keysUp.count(KeyId(name)) != 0; }
  int KeyPressCount(std::string_view name) const;

  // --- changes, called by backends while sampling a frame
  void MoveMouse(Vec2 position) { mousePosition = position; }
  // Sets down and held; a press of a button that is already held is ignored.
  void PressMouse(int button);
  // Sets up and clears held; a release of a button that is not held is ignored.
  void ReleaseMouse(int button);
  void Scroll(float delta) { wheelDelta += delta; }
  // Same rules as the mouse buttons (so key repeat is ignored).
  void PressKey(std::string_view name);
  void ReleaseKey(std::string_view name);
  void TypeText(std::string_view utf8) { text += utf8; }
  // Applies one finger change. Began adds a touch; moved sets the delta from the old
  // position; stationary, ended and cancelled set that phase. Several moves in one frame
  // add up. A change that would hide a phase already shown this frame (anything after a
  // Began, or after an Ended/Cancelled of the same finger) is held back to the next
  // frame, so a tap that begins and ends within one frame is still seen. Returns false
  // for a change that does not fit the list (began for a finger that is down, any other
  // phase for a finger that is not); nothing changes then.
  bool ApplyTouch(const TouchEvent& e);

  // The start of the following frame: this frame carried over, edges cleared, touch
  // changes held back from this frame applied.
  InputState NextFrame() const;

  // The stored form of a key name: ASCII lower case.
  static std::string KeyId(std::string_view name);

  // Finger changes held back to the next frame (see ApplyTouch).
  std::vector<TouchEvent> deferredTouches;

 private:
  static bool InRange(int button) { return button >= 0 && button < kMouseButtonCount; }
  Touch* FindTouchMutable(int fingerId);
};

}  // namespace ry
