// The monkey: a restless player that drives the game by itself (`--monkey SEED`).
//
// Each frame it may start a gesture and moves the ones under way: taps, drags and flings
// with the mouse or with fingers on people, objects and empty scene, several fingers at
// once, pinches and the wheel; presses every control of the interface it can see; and
// keys. It aims for the dangerous moments: pressing restart or clean while something is
// held, pausing or changing the time scale mid-fling, letting go off screen.
//
// How it finds the interface: every frame it walks the active UI (the elements the dump
// lists under "ui") and takes each element that handles pointer events itself (a button,
// toggle, slider, text field, scroll view or a component with pointer handlers), so a
// control added later is pressed without any change here. Sliders are dragged along their
// track (often to an end: a time scale of 0 and back), scroll views are dragged, text
// fields get typed text. Names it has pressed less often are preferred, so over a run it
// gets round to every control and every catalogue entry. A control whose name holds one of
// kDangerousWords is also pressed mid-gesture with a second finger. Now and then it hurls an
// item down at the ground (an explosive block goes off in the grab tool's hold) and lights
// the explosives it sees with the possess panel's use button. Held buttons (turn,
// scale) are held for up to seconds, to their limits; a copy button is pressed many times in
// a row. With the delete panel open it taps what another finger holds.
//
// It draws from its own random numbers (the game's are left alone), so a seed replays the
// same run; a run's input is best kept with --monkey-script, which replays it exactly.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/input/scripted_input_backend.h"

namespace ry {
class Scene;
}

namespace app {

class Monkey : public ry::InputBackend {
 public:
  // Words in a control's name that make it worth pressing while a gesture is under way.
  static constexpr std::initializer_list<const char*> kDangerousWords = {
      "Restart", "Clean", "Delete", "Pause", "Reset", "Time", "Spawn", "Use", "Copy", "Scale", "Freeze", "Mirror", "Possess",
      "Build", "Pose", "Give", "Drop", "Chase", "Chasing", "Flip Person", "Save", "Load"};

  explicit Monkey(uint32_t seed);

  // The scene it plays in (its objects, camera and interface); none = taps at random.
  void SetScene(ry::Scene* scene) { scene_ = scene; }
  // Drive the touch screen (as on a phone) rather than the mouse; touches happen either way.
  void SetTouchFirst(bool on) { touchFirst_ = on; }
  // Controls whose name holds one of these words are never pressed (a soak that keeps the
  // cleanup switches on spares "Automatically").
  void SetSpared(std::vector<std::string> words) { spared_ = std::move(words); }

  void Sample(ry::InputState& next) override;
  // What it did this frame, in words (for the script's comments); cleared by the call.
  std::vector<std::string> TakeNotes();

 private:
  struct Gesture {
    bool mouse = true;
    int finger = 0;
    std::vector<ry::Vec2> path;  // positions for the coming frames; released after the last
    bool cancel = false;         // fingers only: cancelled rather than ended
  };
  struct Control {
    std::string name;
    ry::Vec2 center;
    float x = 0, y = 0, w = 0, h = 0;
    // Hold: a button that acts every frame while held (turning, scaling), held for seconds.
    enum class Kind { Press, Hold, Slider, Scroll, Field } kind = Kind::Press;
    float scrolled = 1;  // scroll views: 1 at the top, 0 at the bottom
  };

  // Random draws.
  float Uniform(float a, float b);
  int Below(int n);
  bool Chance(float p);

  void Advance(ry::InputState& next, std::vector<ry::ScriptEvent>& out);
  void Decide(std::vector<ry::ScriptEvent>& out);
  std::vector<Control> Controls() const;
  bool SeesNewControl();  // a visible control it never pressed
  std::vector<ry::Vec2> Targets() const;  // screen points of people and objects
  std::vector<ry::Vec2> ItemTargets() const;  // screen points of items (blades, firearms)
  // The control panel: a tap on a person while nobody is under control, and in give mode an
  // item dragged to the hand of the person under control. False when there is nothing to do.
  bool PlayControlPanel(std::vector<ry::ScriptEvent>& out);
  // Now and then a longer plan: spawn a person, open the control panel and take charge of it
  // (a restless player rarely gets there by chance). One step per call, when the hands are free.
  void FollowControlPlan(std::vector<ry::ScriptEvent>& out);
  bool PressNamed(const std::string& name, std::vector<ry::ScriptEvent>& out);
  ry::Vec2 SomewhereToPress();
  ry::Vec2 AnyPoint();
  std::vector<ry::Vec2> PathFrom(ry::Vec2 from, int kind);
  bool StartGesture(bool mouse, ry::Vec2 at, std::vector<ry::Vec2> path, std::vector<ry::ScriptEvent>& out,
                    const std::string& note);
  // One visible control, only among those whose name holds one of `words` when given.
  bool PressControl(std::vector<ry::ScriptEvent>& out, std::initializer_list<const char*> words);
  // Lights an explosive in sight a step at a time: opens the possess panel, taps the
  // explosive, presses its use button (so blasts go off among whatever is about).
  void LightAnExplosive(std::vector<ry::ScriptEvent>& out);
  int FreeFinger() const;
  bool MouseBusy() const;
  int& PressCount(const std::string& name);

  std::mt19937 rng_;
  ry::Scene* scene_ = nullptr;
  bool touchFirst_ = false;
  std::vector<std::string> spared_;
  int frame_ = 0;
  std::vector<Gesture> gestures_;
  std::vector<std::string> notes_;
  std::vector<std::pair<std::string, int>> presses_;  // how often each control was pressed, by name
  int typingFrames_ = 0;   // a text field was just pressed: type into it
  int afterFling_ = 0;     // frames since a fling was let go (pause then)
  int controlPlan_ = -1;   // the step of the control plan under way, or -1
  int controlPlanWait_ = 0;
  int pausedFrames_ = 0;   // frames in a row with time stopped
  int lightingStep_ = 0;   // LightAnExplosive: 0 open the panel, 1 tap it, 2 use it
  // A control pressed again and again (a copy button: many copies in a row).
  std::string burstControl_;
  int burstPresses_ = 0;
  ry::ScriptedInputBackend player_;
};

}  // namespace app
