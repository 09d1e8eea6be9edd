// The pointer and the controls: what is hit, what the pointer is over, clicks and pointer
// handlers, toggles, sliders, scroll views and text fields.
#include "ui_fixture.h"

using namespace ry;
using namespace ry::test;

namespace {

// Records the pointer events of its element.
class PointerLog : public Component, public PointerHandler {
  RY_COMPONENT(PointerLog)

 public:
  std::vector<std::string> events;
  int lastPointerId = -99;
  void OnPointerDown(const PointerEvent& e) override { Log("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Log("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Log("click", e); }

 private:
  void Log(const char* what, const PointerEvent& e) {
    events.push_back(what);
    lastPointerId = e.pointerId;
  }
};

using UiHitTest = UiTest;

TEST_F(UiHitTest, TopmostVisibleTargetWinsAndHiddenOnesAreSkipped) {
  GameObject* panel = ui::CreatePanel(canvas, "Panel", {0, 0}, {800, 600});
  UiImage* icon = ui::CreateImage(panel, "Icon", {0, 0}, {200, 200});
  Label* caption = ui::CreateLabel(panel, "Caption", "Hello", {0, 200}, {400, 100});
  const Vec2 center{960, 540}, captionAt{960, 340}, corner{600, 300};
  ui->Layout();
  EXPECT_EQ(ui->Raycast(center), icon->gameObject());   // the child is drawn over its parent
  EXPECT_EQ(ui->Raycast(captionAt), panel);             // labels let the pointer through
  EXPECT_EQ(ui->Raycast(corner), panel);
  EXPECT_EQ(ui->Raycast({100, 100}), nullptr);

  caption->raycastTarget = true;
  EXPECT_EQ(ui->Raycast(captionAt), caption->gameObject());
  icon->raycastTarget = false;
  EXPECT_EQ(ui->Raycast(center), panel);
  icon->raycastTarget = true;
  icon->SetEnabled(false);  // a disabled image is neither drawn nor hit
  EXPECT_EQ(ui->Raycast(center), panel);
  icon->SetEnabled(true);
  icon->gameObject()->SetActive(false);
  ui->Layout();
  EXPECT_EQ(ui->Raycast(center), panel);
  icon->gameObject()->SetActive(true);
  panel->SetActive(false);  // a hidden parent hides its children
  ui->Layout();
  EXPECT_EQ(ui->Raycast(center), nullptr);
  EXPECT_EQ(ui->Raycast(captionAt), nullptr);
}

TEST_F(UiHitTest, CanvasesStackBySortingOrder) {
  GameObject* top = ui::CreateCanvas(*scene, "Top Canvas", CanvasRenderMode::ScreenSpace, 10);
  UiImage* upper = ui::CreateImage(top, "Upper", {0, 0}, {100, 100});
  UiImage* lower = ui::CreateImage(canvas, "Lower", {0, 0}, {300, 300});  // created later, sorted below
  ui->Layout();
  EXPECT_EQ(ui->Raycast({960, 540}), upper->gameObject());
  EXPECT_EQ(ui->Raycast({960 + 100, 540}), lower->gameObject());
  top->GetComponent<Canvas>()->sortingOrder = -1;
  ui->Layout();
  EXPECT_EQ(ui->Raycast({960, 540}), lower->gameObject());
}

TEST_F(UiHitTest, ScrollViewClipsWhatScrolledOutOfIt) {
  UiImage* behind = ui::CreateImage(canvas, "Behind", {0, 0}, {1000, 1000});
  ScrollRect* view = ui::CreateScrollView(canvas, "View", {0, 0}, {400, 300});
  std::vector<UiImage*> rows;
  for (int i = 0; i < 6; ++i)
    rows.push_back(ui::CreateImage(view->content->gameObject(), "Row " + std::to_string(i), {0, 0}, {0, 100}));
  ui->Layout();
  // The view spans y 390..690: rows 0..2 are inside, row 3 lies below it.
  Vec2 row3 = rows[3]->GetComponent<RectTransform>()->screenRect().center();
  EXPECT_FLOAT_EQ(row3.y, 390 + 350);
  EXPECT_EQ(ui->Raycast(row3), behind->gameObject());
  EXPECT_EQ(ui->Raycast({960, 390 + 150}), rows[1]->gameObject());
  // Scrolled to the bottom, row 3 is in view.
  view->SetVerticalNormalizedPosition(0);
  ui->Layout();
  EXPECT_EQ(ui->Raycast({960, 390 + 50}), rows[3]->gameObject());
}

TEST_F(UiHitTest, PointerOverUiForTheMouseAndForTouchPointerZero) {
  ui::CreatePanel(canvas, "Panel", {-660, 0}, {600, 1080});  // the left third of the screen
  Mouse(Action::Move, 100, 500);
  Frame();
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  EXPECT_TRUE(EventSystem::IsPointerOverUI(EventSystem::kMousePointerId));
  Mouse(Action::Move, 1500, 500);
  Frame();
  EXPECT_FALSE(EventSystem::IsPointerOverUI());

  // On a touch screen the question is about the first touch in the list.
  InputDevice::SetMobile(true);
  script.Add(Now(), ScriptEvent::Touch(3, TouchPhase::Began, ScriptPoint::Screen(1500, 500)));
  Frame();
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  script.Add(Now(), ScriptEvent::Touch(5, TouchPhase::Began, ScriptPoint::Screen(100, 500)));
  Frame();
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  EXPECT_TRUE(EventSystem::IsPointerOverUI(1));
  script.Add(Now(), ScriptEvent::Touch(3, TouchPhase::Ended));
  Frame();
  Frame();  // the first finger is gone: the second is now pointer 0
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  EXPECT_FALSE(EventSystem::IsPointerOverUI(1));
}

using UiClicks = UiTest;

TEST_F(UiClicks, ButtonClicksOnDownAndUpOverItWhileInteractable) {
  Button* button = ui::CreateButton(canvas, "Spawn Button", "Spawn", {0, 0}, {300, 100});
  Button* other = ui::CreateButton(canvas, "Delete Button", "Delete", {0, 300}, {300, 100});
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  const Vec2 at = CenterOf(button), elsewhere = CenterOf(other);

  Mouse(Action::Down, at.x + 100, at.y);  // on the caption: the press goes to the button
  Frame();
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(clicks, 0);
  Mouse(Action::Up, at.x - 100, at.y + 20);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->pressed());

  // Down on one, up on another: no click for either.
  int otherClicks = 0;
  other->onClick.AddListener([&] { ++otherClicks; });
  Mouse(Action::Down, at.x, at.y);
  Frame();
  Mouse(Action::Up, elsewhere.x, elsewhere.y);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(otherClicks, 0);

  button->interactable = false;
  ClickAt(at);
  EXPECT_EQ(clicks, 1);
  button->interactable = true;
  button->gameObject()->SetActive(false);
  ClickAt(at);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiClicks, PointerHandlersGetDownUpAndClickOnTheirElement) {
  Button* button = ui::CreateButton(canvas, "Rotate Button", "", {0, 0}, {200, 200});
  auto* log = button->gameObject()->AddComponent<PointerLog>();
  const Vec2 at = CenterOf(button);

  ClickAt(at);
  EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(log->lastPointerId, EventSystem::kMousePointerId);

  // Held and dragged off before letting go: the up still arrives, the click does not.
  log->events.clear();
  Mouse(Action::Down, at.x, at.y);
  Frame();
  Mouse(Action::Move, 50, 50);
  Frames(3);
  EXPECT_EQ(log->events, (std::vector<std::string>{"down"}));
  Mouse(Action::Up, 50, 50);
  Frame();
  EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up"}));

  // A touch: pointer id 0 for the first finger.
  InputDevice::SetMobile(true);
  log->events.clear();
  script.Add(Now(), ScriptEvent::Touch(7, TouchPhase::Began, ScriptPoint::Screen(at.x, at.y)));
  Frame();
  script.Add(Now(), ScriptEvent::Touch(7, TouchPhase::Ended));
  Frame();
  EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(log->lastPointerId, 0);
}

using UiControls = UiTest;

TEST_F(UiControls, ToggleGroupKeepsOneOn) {
  GameObject* bar = ui::CreateElement(canvas, "Bar", {0, 0}, {1000, 200})->gameObject();
  auto* group = bar->AddComponent<ToggleGroup>();
  Toggle* a = ui::CreateToggle(bar, "A", "", {-300, 0}, {200, 100});
  Toggle* b = ui::CreateToggle(bar, "B", "", {0, 0}, {200, 100});
  Toggle* c = ui::CreateToggle(bar, "C", "", {300, 0}, {200, 100});
  std::vector<std::string> log;
  for (Toggle* t : {a, b, c}) {
    t->SetGroup(group);
    t->onValueChanged.AddListener([&log, t](bool on) { log.push_back(t->name() + (on ? " on" : " off")); });
  }
  ClickAt(CenterOf(a));
  ClickAt(CenterOf(b));
  EXPECT_TRUE(b->isOn());
  EXPECT_FALSE(a->isOn());
  EXPECT_EQ(log, (std::vector<std::string>{"A on", "A off", "B on"}));

  ClickAt(CenterOf(b));  // the one that is on stays on
  EXPECT_TRUE(b->isOn());
  EXPECT_EQ(log.size(), 3u);

  group->allowSwitchOff = true;
  ClickAt(CenterOf(b));
  EXPECT_FALSE(group->AnyTogglesOn());
  EXPECT_EQ(log.back(), "B off");

  // Without a group a toggle simply flips.
  b->SetGroup(nullptr);
  ClickAt(CenterOf(c));
  ClickAt(CenterOf(b));
  EXPECT_TRUE(b->isOn());
  EXPECT_TRUE(c->isOn());
}

TEST_F(UiControls, WithoutNotifyChangesRaiseNoEvent) {
  Toggle* toggle = ui::CreateToggle(canvas, "Toggle", "Blood", {0, 0}, {400, 100});
  Slider* slider = ui::CreateSlider(canvas, "Slider", -80, 20, {0, 200}, {600, 80});
  InputField* field = ui::CreateInputField(canvas, "Field", "Search", {0, -200}, {600, 80});
  int events = 0;
  toggle->onValueChanged.AddListener([&](bool) { ++events; });
  slider->onValueChanged.AddListener([&](float) { ++events; });
  field->onValueChanged.AddListener([&](const std::string&) { ++events; });

  toggle->SetIsOnWithoutNotify(true);
  slider->SetValueWithoutNotify(-80.5f);
  field->SetTextWithoutNotify("knife");
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_FLOAT_EQ(slider->value(), -80);  // still kept in range
  EXPECT_EQ(field->text(), "knife");

  toggle->SetIsOn(true);  // no change, no event
  slider->SetValue(-80);
  field->SetText("knife");
  EXPECT_EQ(events, 0);
  toggle->SetIsOn(false);
  slider->SetValue(0);
  field->SetText("saw");
  EXPECT_EQ(events, 3);
}

TEST_F(UiControls, DraggingASliderSetsWholeValuesWithinItsRange) {
  Slider* slider = ui::CreateSlider(canvas, "Stain Chance", 0, 100, {0, 0}, {1000, 100});
  slider->wholeNumbers = true;
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  UiRect r = RectOf(slider);  // x 460..1460; the knob's centre runs 510..1410
  Mouse(Action::Down, r.x + 50 + 900 * 0.333f, 540);
  Frame();
  EXPECT_FLOAT_EQ(slider->value(), 33);
  Mouse(Action::Move, r.x + 50 + 900 * 0.5f, 700);  // off the slider vertically: still dragging
  Frame();
  EXPECT_FLOAT_EQ(slider->value(), 50);
  Mouse(Action::Move, 1900, 540);
  Frame();
  EXPECT_FLOAT_EQ(slider->value(), 100);
  Mouse(Action::Move, 0, 540);
  Frame();
  EXPECT_FLOAT_EQ(slider->value(), 0);
  Mouse(Action::Up, 0, 540);
  Frame();
  EXPECT_EQ(seen, (std::vector<float>{33, 50, 100, 0}));
  for (float v : seen) EXPECT_EQ(v, std::round(v));

  slider->interactable = false;
  ClickAt({r.x + 50 + 900 * 0.7f, 540});
  EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(UiControls, ScrollViewPositionDragAndWheel) {
  ScrollRect* view = ui::CreateScrollView(canvas, "View", {0, 0}, {400, 300});
  RectTransform* content = view->content.get();
  Button* first = nullptr;
  for (int i = 0; i < 10; ++i) {
    Button* row = ui::CreateButton(content->gameObject(), "Row " + std::to_string(i), "", {0, 0}, {0, 100});
    if (!first) first = row;
  }
  int clicks = 0;
  first->onClick.AddListener([&] { ++clicks; });
  ui->Layout();
  // 1000 of content in a 300 view: 700 to scroll.
  EXPECT_FLOAT_EQ(content->sizeDelta.y, 1000);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
  EXPECT_FLOAT_EQ(content->screenRect().y, 390);

  view->SetVerticalNormalizedPosition(0);
  ui->Layout();
  EXPECT_FLOAT_EQ(content->screenRect().bottom(), 690);
  view->SetVerticalNormalizedPosition(0.5f);
  ui->Layout();
  EXPECT_FLOAT_EQ(content->screenRect().y, 390 - 350);
  view->SetVerticalNormalizedPosition(1);
  ui->Layout();

  // Dragging the list up by 140 pixels scrolls it, and the row pressed is not clicked.
  Mouse(Action::Down, 960, 430);
  Frame();
  Mouse(Action::Move, 960, 360);
  Frame();
  Mouse(Action::Move, 960, 290);
  Frame();
  Mouse(Action::Up, 960, 290);
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1 - 140.0f / 700, 1e-4);

  // The wheel over the view scrolls towards the top and stops there.
  Mouse(Action::Move, 960, 500);
  script.Add(Now(), ScriptEvent::Wheel(1));
  Frame();
  EXPECT_NEAR(view->verticalNormalizedPosition(), 1 - 80.0f / 700, 1e-4);
  script.Add(Now(), ScriptEvent::Wheel(5));
  Frames(2);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);

  // A tap without moving still clicks a row.
  ClickAt({960, 430});
  EXPECT_EQ(clicks, 1);

  // Content shorter than the view cannot scroll.
  for (int i = 3; i < 10; ++i) content->transform()->GetChild(i)->gameObject()->SetActive(false);
  view->SetVerticalNormalizedPosition(0);
  ui->Layout();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
  EXPECT_FLOAT_EQ(content->screenRect().y, 390);
}

// Scripted input that also types text on given frames (the scripted backend has keys, not text).
class TypingBackend : public InputBackend {
 public:
  explicit TypingBackend(ScriptedInputBackend& script) : script_(script) {}
  void Type(std::string text) { pending_ = std::move(text); }
  void Sample(InputState& next) override {
    script_.Sample(next);
    next.TypeText(pending_);
    pending_.clear();
  }

 private:
  ScriptedInputBackend& script_;
  std::string pending_;
};

TEST_F(UiControls, TextFieldEditsThroughTheKeyboard) {
  InputField* field = ui::CreateInputField(canvas, "Title Field", "Your idea", {0, 0}, {800, 90});
  field->characterLimit = 8;
  std::vector<std::string> changes, ends;
  field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
  TypingBackend keyboard(script);
  auto frame = [&] { Frame(&keyboard); };
  Vec2 at = CenterOf(field);

  Mouse(Action::Down, at.x, at.y);
  frame();
  Mouse(Action::Up, at.x, at.y);
  frame();
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(ui->focusedField(), field);
  keyboard.Type("Sw");
  frame();
  keyboard.Type("ords");
  frame();
  EXPECT_EQ(field->text(), "Swords");
  EXPECT_EQ(changes, (std::vector<std::string>{"Sw", "Swords"}));

  script.Add(Now(), ScriptEvent::Key("Backspace", true));
  frame();
  script.Add(Now(), ScriptEvent::Key("Backspace", false));
  keyboard.Type("ÿ and more");  // cut at eight characters, not bytes
  frame();
  EXPECT_EQ(field->text(), "Swordÿ a");

  script.Add(Now(), ScriptEvent::Key("Return", true));
  frame();
  script.Add(Now(), ScriptEvent::Key("Return", false));
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"Swordÿ a"}));
  keyboard.Type("x");  // typing after the edit ended changes nothing
  frame();
  EXPECT_EQ(field->text(), "Swordÿ a");

  // Pressing elsewhere also ends editing.
  ClickAt(at);
  EXPECT_TRUE(field->isFocused());
  ClickAt({100, 100});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
