#include "app/monkey.h"

#include <algorithm>
#include <cmath>

#include "control/control_panel.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "interaction/frames_counter.h"
#include "interaction/grabber.h"
#include "objects/explosive.h"
#include "panels/possess_panel.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_system.h"

using namespace ry;

namespace app {

namespace {
constexpr int kMaxGestures = 4;
constexpr int kMaxFingers = 10;
// More bodies than this and the monkey clears the scene now and then, so a long run stays
// a game rather than a heap.
constexpr size_t kCrowdedBodies = 350;

const char* const kKeys[] = {"Space", "Escape", "Left Shift", "R", "Q", "Return", "Tab", "Backspace",
                             "Delete", "A", "Left", "Right", "Up", "Down", "1", "F1", "E", "F"};

const char* const kTexts[] = {"hello", "Ragyard", " ", "ÿ€漢字", "'; DROP TABLE ideas; --", "%s%n%x", "\t\\\"",
                              "a very long line of text typed by someone leaning on the keyboard for a while now",
                              "🎉 😀 𝄞", "e\u0301 👍🏽 🇫🇷 👨\u200D👩\u200D👧"};

// Editing keys pressed while typing into a field; the letters go with Ctrl (select all,
// copy, cut, paste), the others now and then with Shift (selecting).
const char* const kEditingKeys[] = {"Backspace", "Delete", "Left", "Right", "Home", "End", "A", "C", "X", "V"};

std::string Describe(Vec2 p) {
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

bool Contains(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }
}  // namespace

Monkey::Monkey(uint32_t seed) : rng_(seed) {}

float Monkey::Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
int Monkey::Below(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
bool Monkey::Chance(float p) { return Uniform(0, 1) < p; }

std::vector<std::string> Monkey::TakeNotes() { return std::exchange(notes_, {}); }

int& Monkey::PressCount(const std::string& name) {
  for (auto& [n, count] : presses_)
    if (n == name) return count;
  presses_.emplace_back(name, 0);
  return presses_.back().second;
}

void Monkey::Sample(InputState& next) {
  std::vector<ScriptEvent> events;
  Advance(next, events);
  Decide(events);
  for (ScriptEvent& e : events) player_.Add(player_.NextFrame(), std::move(e));
  player_.Sample(next);
  ++frame_;
}

// --- what is on screen

bool Monkey::SeesNewControl() {
  // A scroll view in sight may hide controls never pressed: it counts as new too.
  for (const Control& c : Controls())
    if (PressCount(c.name) == 0 || c.kind == Control::Kind::Scroll) return true;
  return false;
}

std::vector<Monkey::Control> Monkey::Controls() const {
  std::vector<Control> out;
  UiSystem* ui = scene_ ? scene_->FindService<UiSystem>() : nullptr;
  if (!ui) return out;
  // As laid out for the last frame: laying the interface out here, between frames, would
  // change what the game does and the replay would not match.
  const UiRect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  for (const UiSystem::Element& e : ui->elements()) {
    RectTransform* rt = e.rect.get();
    if (!rt) continue;
    GameObject* go = rt->gameObject();
    if (UiSystem::EventTarget(go) != go) continue;  // a label or picture inside a control
    UiRect visible = e.screen.Intersect(e.clip).Intersect(screen);
    if (visible.empty()) continue;
    if (std::any_of(spared_.begin(), spared_.end(), [&](const std::string& w) { return Contains(go->name(), w.c_str()); }))
      continue;
    Control c;
    c.name = go->name();
    c.center = visible.center();
    c.x = visible.x, c.y = visible.y, c.w = visible.w, c.h = visible.h;
    if (go->GetComponent<Slider>()) c.kind = Control::Kind::Slider;
    else if (ScrollRect* view = go->GetComponent<ScrollRect>()) {
      c.kind = Control::Kind::Scroll;
      c.scrolled = view->verticalNormalizedPosition();
    }
    else if (go->GetComponent<InputField>()) c.kind = Control::Kind::Field;
    else if (go->GetComponent<UIButtonPress>()) c.kind = Control::Kind::Hold;
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Vec2> Monkey::Targets() const {
  std::vector<Vec2> out;
  OrthoCamera* cam = OrthoCamera::Main();
  if (!scene_ || !cam) return out;
  for (Rigidbody2D* rb : scene_->FindAll<Rigidbody2D>()) {
    Vec3 w = rb->transform()->position();
    Vec2 s = cam->WorldToScreenPoint(w).xy();
    if (std::isfinite(s.x) && std::isfinite(s.y)) out.push_back(s);
  }
  return out;
}

std::vector<Vec2> Monkey::ItemTargets() const {
  std::vector<Vec2> out;
  OrthoCamera* cam = OrthoCamera::Main();
  if (!scene_ || !cam) return out;
  for (GameObject* item : scene_->FindAllWithTag("Item")) {
    Vec2 s = cam->WorldToScreenPoint(item->transform()->position()).xy();
    if (std::isfinite(s.x) && std::isfinite(s.y)) out.push_back(s);
  }
  return out;
}

bool Monkey::PlayControlPanel(std::vector<ScriptEvent>& out) {
  ControlPanel* panel = ControlPanel::Instance;
  OrthoCamera* cam = OrthoCamera::Main();
  if (!scene_ || !cam || !panel || !panel->isActiveAndEnabled()) return false;
  auto screen = [cam](GameObject* go) { return cam->WorldToScreenPoint(go->transform()->position()).xy(); };
  Human* person = ControlPanel::CreatureUnderControl.get();
  if (!person) {
    // A living person in sight, tapped about its chest.
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    std::vector<Vec2> living;
    for (Human* p : scene_->FindAll<Human>())
      if (GameObject* head = p->Head(); head && !p->IsDead) {
        Vec2 at = screen(head) + Vec2(Uniform(-20, 20), Uniform(0, 40));
        if (at.x >= 0 && at.y >= 0 && at.x < w && at.y < h) living.push_back(at);
      }
    if (living.empty()) return false;
    Vec2 at = living[static_cast<size_t>(Below(static_cast<int>(living.size())))];
    return StartGesture(!MouseBusy() && Chance(0.6f), at, {}, out, "tap a person to control");
  }
  Hand* hand = Chance(0.5f) ? ControlPanel::FrontHand(person) : ControlPanel::BackHand(person);
  std::vector<Vec2> items = ItemTargets();
  if (!ControlPanel::IsReadyToTakeAnItem || !hand || items.empty()) return false;
  Vec2 from = items[static_cast<size_t>(Below(static_cast<int>(items.size())))], to = screen(hand->gameObject());
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return false;
  std::vector<Vec2> path;
  for (int i = 1, n = 20 + Below(40); i <= n; ++i) path.push_back(from + (to - from) * (static_cast<float>(i) / n));
  return StartGesture(!touchFirst_ || Chance(0.3f), from, std::move(path), out, "drag an item into a hand");
}

bool Monkey::PressNamed(const std::string& name, std::vector<ScriptEvent>& out) {
  for (const Control& c : Controls())
    if (c.name == name && StartGesture(!MouseBusy(), c.center, {}, out, "press " + name + " (plan)")) {
      ++PressCount(name);
      return true;
    }
  return false;
}

void Monkey::FollowControlPlan(std::vector<ScriptEvent>& out) {
  if (controlPlan_ < 0 || !gestures_.empty() || --controlPlanWait_ > 0) return;
  controlPlanWait_ = 10 + Below(30);
  OrthoCamera* cam = OrthoCamera::Main();
  bool done = false;
  switch (controlPlan_) {
    case 0: done = PressNamed("Spawn Button", out); break;
    case 1: done = PressNamed("Person Preview", out); break;
    case 2:
      if (cam) {
        Bounds2D view = cam->viewBounds();
        Vec2 at = cam->WorldToScreenPoint({Uniform(view.min.x * 0.6f + view.max.x * 0.4f, view.max.x * 0.6f + view.min.x * 0.4f),
                                           1.2f, 0}).xy();
        done = std::isfinite(at.x) && std::isfinite(at.y) && StartGesture(!MouseBusy(), at, {}, out, "place a person (plan)");
      }
      break;
    case 3: done = PressNamed("Control Button", out); break;
    default: done = PlayControlPanel(out); break;
  }
  // A step that cannot be taken (a panel in the way, nobody to tap) ends the plan.
  controlPlan_ = done && controlPlan_ < 4 ? controlPlan_ + 1 : -1;
}

Vec2 Monkey::AnyPoint() {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (Chance(0.06f)) return {Uniform(-w, 2 * w), Uniform(-h, 2 * h)};  // off the window
  if (Chance(0.04f)) return {Chance(0.5f) ? 0.0f : w - 1, Uniform(0, h - 1)};  // its very edge
  return {Uniform(0, w - 1), Uniform(0, h - 1)};
}

Vec2 Monkey::SomewhereToPress() {
  std::vector<Vec2> targets = Targets();
  if (!targets.empty() && Chance(0.7f)) {
    Vec2 t = targets[static_cast<size_t>(Below(static_cast<int>(targets.size())))];
    return t + Vec2(Uniform(-6, 6), Uniform(-6, 6));
  }
  return AnyPoint();
}

// kind: 0 tap, 1 drag, 2 fling, 3 hold still.
std::vector<Vec2> Monkey::PathFrom(Vec2 from, int kind) {
  std::vector<Vec2> path;
  Vec2 p = from;
  switch (kind) {
    case 0:
      for (int i = Below(4); i > 0; --i) path.push_back(p);
      break;
    case 1: {
      Vec2 v{Uniform(-8, 8), Uniform(-8, 8)};
      for (int i = 10 + Below(80); i > 0; --i) {
        v = v * 0.9f + Vec2(Uniform(-3, 3), Uniform(-3, 3));
        p = p + v;
        path.push_back(p);
      }
      break;
    }
    case 2: {
      float angle = Uniform(0, 6.2832f), speed = Uniform(30, 160);
      Vec2 v{std::cos(angle) * speed, std::sin(angle) * speed};
      for (int i = 2 + Below(6); i > 0; --i) {
        p = p + v;
        path.push_back(p);
      }
      break;
    }
    default:
      for (int i = 20 + Below(100); i > 0; --i) path.push_back(p);
      break;
  }
  return path;
}

void Monkey::LightAnExplosive(std::vector<ScriptEvent>& out) {
  OrthoCamera* cam = OrthoCamera::Main();
  std::vector<Vec2> unlit;
  if (scene_ && cam)
    for (Explosive* e : scene_->FindAll<Explosive>()) {
      Vec2 s = cam->WorldToScreenPoint(e->transform()->position()).xy();
      bool onScreen = s.x >= 0 && s.y >= 0 && s.x < static_cast<float>(Screen::width()) && s.y < static_cast<float>(Screen::height());
      if (!e->isLit() && !e->IsTaken() && onScreen) unlit.push_back(s);
    }
  const std::vector<Control> controls = Controls();
  auto press = [&](const char* name, const char* why) {
    auto it = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.name == name; });
    if (it == controls.end()) return false;
    if (StartGesture(true, it->center, {}, out, std::string("press ") + name + " (" + why + ")")) ++PressCount(name);
    return true;
  };
  if (unlit.empty()) {
    lightingStep_ = 0;
    return;
  }
  switch (lightingStep_) {
    case 0: {
      bool open = !scene_->FindAll<PossessPanel>().empty();
      if (open || press("Possess Button", "to light an explosive")) lightingStep_ = 1;
      break;
    }
    case 1: {
      Vec2 at = unlit[static_cast<size_t>(Below(static_cast<int>(unlit.size())))];
      if (StartGesture(true, at, {}, out, "tap an explosive")) lightingStep_ = 2;
      break;
    }
    default:
      press("Use Button", "to light it");
      lightingStep_ = 0;
      break;
  }
}

int Monkey::FreeFinger() const {
  for (int id = 0; id < kMaxFingers; ++id) {
    bool used = std::any_of(gestures_.begin(), gestures_.end(), [&](const Gesture& g) { return !g.mouse && g.finger == id; });
    // A finger let go this frame is still listed (ended) until the next; skip it too.
    const Touch* listed = InputDevice::State().FindTouch(id);
    if (!used && !listed) return id;
  }
  return -1;
}

bool Monkey::MouseBusy() const {
  return std::any_of(gestures_.begin(), gestures_.end(), [](const Gesture& g) { return g.mouse; }) ||
         InputDevice::State().MouseHeld(kPrimaryButton);
}

// --- gestures

bool Monkey::StartGesture(bool mouse, Vec2 at, std::vector<Vec2> path, std::vector<ScriptEvent>& out,
                          const std::string& note) {
  Gesture g;
  g.mouse = mouse;
  if (mouse) {
    if (MouseBusy()) return false;
    out.push_back(ScriptEvent::Mouse(ScriptEvent::MouseAction::Down, ScriptPoint::Screen(at.x, at.y)));
  } else {
    g.finger = FreeFinger();
    if (g.finger < 0) return false;
    out.push_back(ScriptEvent::Touch(g.finger, TouchPhase::Began, ScriptPoint::Screen(at.x, at.y)));
    g.cancel = Chance(0.05f);
  }
  g.path = std::move(path);
  notes_.push_back(note + (mouse ? " with the mouse" : " with finger " + std::to_string(g.finger)) + " at " +
                   Describe(at));
  gestures_.push_back(std::move(g));
  return true;
}

void Monkey::Advance(InputState&, std::vector<ScriptEvent>& out) {
  if (afterFling_ > 0) --afterFling_;
  for (auto it = gestures_.begin(); it != gestures_.end();) {
    Gesture& g = *it;
    if (!g.path.empty()) {
      Vec2 p = g.path.front();
      g.path.erase(g.path.begin());
      if (g.mouse) out.push_back(ScriptEvent::Mouse(ScriptEvent::MouseAction::Move, ScriptPoint::Screen(p.x, p.y)));
      else out.push_back(ScriptEvent::Touch(g.finger, TouchPhase::Moved, ScriptPoint::Screen(p.x, p.y)));
      ++it;
      continue;
    }
    if (g.mouse) out.push_back(ScriptEvent::Mouse(ScriptEvent::MouseAction::Up));
    else out.push_back(ScriptEvent::Touch(g.finger, g.cancel ? TouchPhase::Cancelled : TouchPhase::Ended));
    afterFling_ = 12;
    it = gestures_.erase(it);
  }
}

bool Monkey::PressControl(std::vector<ScriptEvent>& out, std::initializer_list<const char*> words) {
  std::vector<Control> controls = Controls();
  if (words.size() > 0) {
    std::erase_if(controls, [&](const Control& c) {
      return std::none_of(words.begin(), words.end(), [&](const char* w) { return Contains(c.name, w); });
    });
  }
  if (controls.empty()) return false;
  // Controls pressed less often weigh more, so every one gets its turn.
  std::vector<double> weights;
  for (const Control& c : controls) {
    double n = PressCount(c.name);
    // A scroll view keeps its weight: what it hides comes into view only by scrolling.
    weights.push_back(c.kind == Control::Kind::Scroll ? 0.25 : 1.0 / ((1 + n) * (1 + n)));
  }
  const Control& c = controls[std::discrete_distribution<size_t>(weights.begin(), weights.end())(rng_)];
  bool mouse = !MouseBusy() && !(touchFirst_ && Chance(0.8f));
  if (!mouse && FreeFinger() < 0) return false;
  Vec2 at = c.center;
  std::vector<Vec2> path;
  switch (c.kind) {
    case Control::Kind::Slider: {
      // From somewhere on the track to an end (0 and back for the time scale) or anywhere.
      at = {c.x + Uniform(0, c.w - 1), c.center.y};
      float r = Uniform(0, 1);
      float toX = r < 0.35f ? c.x - 20 : r < 0.7f ? c.x + c.w + 20 : c.x + Uniform(0, c.w);
      for (int i = 1, n = 2 + Below(12); i <= n; ++i)
        path.push_back({at.x + (toX - at.x) * static_cast<float>(i) / static_cast<float>(n), at.y});
      break;
    }
    case Control::Kind::Scroll: {
      // Mostly a page on toward the far end, so what lies further down comes into view
      // (dragging the content up shows what is below).
      float page = Uniform(0.3f, 0.6f) * c.h;
      float dy = Chance(0.75f) ? (c.scrolled > 0.5f ? -page : page) : Uniform(-c.h, c.h);
      for (int i = 1, n = 3 + Below(20); i <= n; ++i)
        path.push_back({at.x, at.y + dy * static_cast<float>(i) / static_cast<float>(n)});
      break;
    }
    case Control::Kind::Field:
      typingFrames_ = 20 + Below(60);
      break;
    case Control::Kind::Press:
      if (Chance(0.1f)) path = PathFrom(at, 3);  // press and hold
      break;
    case Control::Kind::Hold:
      path.assign(static_cast<size_t>(10 + Below(Chance(0.3f) ? 400 : 60)), at);  // often to its limit
      break;
  }
  if (!StartGesture(mouse, at, std::move(path), out, "press " + c.name)) return false;
  ++PressCount(c.name);
  if (Contains(c.name, "Copy") && burstPresses_ == 0 && Chance(0.5f)) {
    burstControl_ = c.name;
    burstPresses_ = 3 + Below(20);
  }
  return true;
}

void Monkey::Decide(std::vector<ScriptEvent>& out) {
  const bool busy = !gestures_.empty();

  if (controlPlan_ < 0 && !busy && Chance(0.0015f)) controlPlan_ = 0, controlPlanWait_ = 0;
  FollowControlPlan(out);

  // A crowded scene is cleared now and then.
  if (scene_ && Chance(0.02f) && scene_->FindAll<Rigidbody2D>().size() > kCrowdedBodies) {
    for (const Control& c : Controls()) {
      if (!Contains(c.name, "Restart") && !Contains(c.name, "Clean")) continue;
      if (StartGesture(!MouseBusy(), c.center, {}, out, "press " + c.name + " (crowded)")) ++PressCount(c.name);
      break;
    }
  }

  // A burst of presses on one control, one every few frames while the mouse is free.
  if (burstPresses_ > 0 && !MouseBusy() && Chance(0.3f)) {
    const std::vector<Control> controls = Controls();
    auto it = std::find_if(controls.begin(), controls.end(), [&](const Control& c) { return c.name == burstControl_; });
    if (it == controls.end()) burstPresses_ = 0;  // gone from the screen
    else if (StartGesture(true, it->center, {}, out, "press " + it->name + " (again)")) --burstPresses_;
  }

  // Deleting what a finger holds: with the delete panel open, a second finger taps the held body.
  if (busy && Grabber::HasGrabbedSomething() && Chance(0.02f))
    if (GameObject* held = Grabber::GrabbedObject(); held && OrthoCamera::Main()) {
      const std::vector<Control> controls = Controls();
      if (std::any_of(controls.begin(), controls.end(), [](const Control& c) { return c.name == "Delete Mode Button"; })) {
        Vec2 at = OrthoCamera::Main()->WorldToScreenPoint(held->transform()->position()).xy();
        if (std::isfinite(at.x) && std::isfinite(at.y)) StartGesture(false, at, {}, out, "tap what is held, to delete it");
      }
    }

  // An explosive lit now and then, in steps a few frames apart.
  if (!MouseBusy() && Chance(lightingStep_ > 0 ? 0.15f : 0.02f)) LightAnExplosive(out);

  // The dangerous moments: a control pressed while something is held, or just after a fling.
  if ((busy && Chance(0.005f)) || (afterFling_ > 0 && Chance(0.01f))) PressControl(out, kDangerousWords);

  // Time stopped (Space, the pause button or the speed slider at 0) starts again after a while.
  pausedFrames_ = Time::timeScale() == 0 ? pausedFrames_ + 1 : 0;
  if (pausedFrames_ > 240 && Chance(0.01f)) {
    out.push_back(ScriptEvent::Key("Space", true));
    player_.Add(player_.NextFrame() + 1, ScriptEvent::Key("Space", false));
    notes_.push_back("key Space (to play on)");
  } else if (pausedFrames_ > 480 && !busy && Chance(0.01f)) {
    PressControl(out, {"Resume", "Time"});
  }

  if (static_cast<int>(gestures_.size()) < kMaxGestures) {
    std::vector<Vec2> items;
    if (Chance(0.03f) && PlayControlPanel(out)) {
      // taken charge of a person, or brought it an item
    } else if (Chance(0.004f) && !(items = ItemTargets()).empty()) {
      // An item scraped along the ground on the grab tool: a firearm held so may go off
      // (with the bump chance above 0), and the shot must not hurt the tool's hold.
      Vec2 at = items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
      std::vector<Vec2> path;
      Vec2 p = at;
      float side = Chance(0.5f) ? 1.0f : -1.0f;
      for (int i = 0; i < 40 + Below(40); ++i) {
        p = p + Vec2(side * Uniform(2, 10), i < 10 ? 12.0f : Uniform(-6, 8));
        path.push_back(p);
      }
      StartGesture(!touchFirst_ || Chance(0.3f), at, std::move(path), out, "scrape an item along the ground");
    } else if (Chance(0.002f) && !(items = ItemTargets()).empty()) {
      // An item hurled down at the ground (or whoever stands there): a block of explosive
      // goes off as it lands, often while the grab tool still holds it.
      Vec2 at = items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
      std::vector<Vec2> path;
      Vec2 p = at;
      float side = Uniform(-20, 20);
      for (int i = 0; i < 3 + Below(6); ++i) {
        p = p + Vec2(side, Uniform(25, 70));  // screen y grows downward
        path.push_back(p);
      }
      StartGesture(!touchFirst_ || Chance(0.3f), at, std::move(path), out, "hurl an item at the ground");
    } else if (Chance(0.035f)) {
      int kind = Below(10);
      kind = kind < 3 ? 0 : kind < 6 ? 1 : kind < 9 ? 2 : 3;
      static const char* const kNames[] = {"tap", "drag", "fling", "hold"};
      Vec2 at = SomewhereToPress();
      bool mouse = touchFirst_ ? Chance(0.15f) : Chance(0.8f);
      StartGesture(mouse, at, PathFrom(at, kind), out, kNames[kind]);
    } else if (Chance(0.002f)) {
      // A pinch: two fingers moving apart or together about a point.
      Vec2 c = AnyPoint();
      float spread = Uniform(20, 200), grow = Uniform(-6, 6);
      int n = 10 + Below(40);
      std::vector<Vec2> a, b;
      for (int i = 1; i <= n; ++i) {
        float d = std::max(2.0f, spread + grow * static_cast<float>(i));
        a.push_back(c + Vec2(-d, 0));
        b.push_back(c + Vec2(d, 0));
      }
      if (StartGesture(false, c + Vec2(-spread, 0), std::move(a), out, "pinch"))
        StartGesture(false, c + Vec2(spread, 0), std::move(b), out, "pinch");
    } else if (!busy && Chance(0.05f)) {
      PressControl(out, {});
    } else if (!busy && Chance(0.2f) && SeesNewControl()) {
      PressControl(out, {});  // a panel just opened: try what it shows
    }
  }

  if (typingFrames_ > 0) {
    --typingFrames_;
    if (Chance(0.2f)) {
      std::string text = kTexts[Below(static_cast<int>(std::size(kTexts)))];
      if (Chance(0.05f)) text = std::string(static_cast<size_t>(200 + Below(2000)), 'x');
      out.push_back(ScriptEvent::Text(text));
      notes_.push_back("type " + std::to_string(text.size()) + " bytes");
    } else if (Chance(0.08f)) {
      const char* key = kEditingKeys[Below(static_cast<int>(std::size(kEditingKeys)))];
      const char* modifier = key[1] == '\0' ? "Left Ctrl" : Chance(0.3f) ? "Left Shift" : nullptr;
      for (const char* k : {modifier, key}) {
        if (!k) continue;
        out.push_back(ScriptEvent::Key(k, true));
        player_.Add(player_.NextFrame() + 1, ScriptEvent::Key(k, false));
      }
      notes_.push_back(std::string("edit ") + (modifier ? std::string(modifier) + "+" : "") + key);
    }
  }

  if (Chance(0.004f) || (afterFling_ > 0 && Chance(0.004f))) {
    const char* key = afterFling_ > 0 && Chance(0.6f) ? "Space" : kKeys[Below(static_cast<int>(std::size(kKeys)))];
    out.push_back(ScriptEvent::Key(key, true));
    player_.Add(player_.NextFrame() + 1 + Below(10), ScriptEvent::Key(key, false));
    notes_.push_back(std::string("key ") + key);
  }

  if (Chance(0.01f)) {
    float delta = Chance(0.7f) ? static_cast<float>(Below(7) - 3) : Uniform(-40, 40);
    out.push_back(ScriptEvent::Wheel(delta));
    notes_.push_back("wheel " + std::to_string(delta));
  }
}

}  // namespace app
