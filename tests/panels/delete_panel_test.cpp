// The delete panel: a tap deletes the whole thing under it, a dragged rectangle deletes what
// lies inside it; and whatever held on to a deleted thing lets go within the frame.
#include "content/manipulate_ui.h"
#include "content/sounds.h"
#include "interaction/deletion.h"
#include "objects/audio.h"
#include "panels/delete_panel.h"
#include "panels/manipulate_fixture.h"
#include "platform/audio/audio.h"

using namespace ry;
using ry::testing::ManipulateTest;
using MA = ScriptEvent::MouseAction;

namespace {

// Plays scripted mouse input against a live delete panel and compares what is left in the scene
// with what should be. The constructor builds the panel on the fixture's canvas, opens it and runs
// a frame, so each test starts with it active. Tests place boxes or people, press with Tap, or
// with Drag and then Release, and read the survivors through Left(). DeletePanel::IsUsingSelector,
// the Grabber's state and Audio::Instance are reached statically, not through the panel object, so
// they are checked separately from it.
struct DeletePanelTest : ManipulateTest {
  GameObject* panel = nullptr;
  DeletePanel* del = nullptr;

  DeletePanelTest() {
    panel = content::BuildDeletePanel(canvas, 200);
    del = panel->GetComponent<DeletePanel>();
    panel->SetActive(true);
    Step();
  }
  // Counts a root if a Rigidbody2D sits on it or anywhere below it, and skips one already marked
  // for destruction even if it is still in the scene. The ground does not show up here. Names come
  // back sorted, so expected lists must be written in alphabetical order.
  std::vector<std::string> Left() const {
    std::vector<std::string> out;
    for (GameObject* g : scene.roots())
      if (!g->isDestroying() && g->GetComponentInChildren<Rigidbody2D>()) out.push_back(g->name());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Leaves the button down at the end, so a test can look at the unfinished rectangle; Release has
  // to follow to complete the gesture.
  void Drag(Vec2 from, Vec2 to, int frames = 10) {
    Mouse(MA::Down, from);
    Step();
    for (int i = 1; i <= frames; ++i) {
      // The cast keeps the division from being a whole-number one, which would give 0 until the
      // last frame. From {-1, 0} to {1, 2} in 10 frames, the first move goes to {-0.8, 0.2} and
      // the last lands on the target.
      Mouse(MA::Move, from + (to - from) * (static_cast<float>(i) / frames));
      Step();
    }
  }
  void Release(Vec2 at) {
    Mouse(MA::Up, at);
    Step();
  }
};

}  // namespace

TEST_F(DeletePanelTest, ATapDeletesTheWholeThingUnderOrNextToItAndNothingElse) {
  Human* person = Spawn(3);
  Box({-3, 0.5f}, "A");
  Box({-1, 0.5f}, "B");
  Steps(20);
  EXPECT_EQ(del->areaSelectionMode(), false) << "every opening starts in object mode";
  EXPECT_TRUE(del->_selectObjectMessage.get()->activeSelf());

  Tap(Part(person, "Front Forearm")->transform()->position().xy());
  EXPECT_EQ(Left(), (std::vector<std::string>{"A", "B"})) << "a tap on an arm deletes the person";
  // B covers x -1.5 to -0.5 and y 0 to 1, so this point is 0.3 above its top edge.
  Tap({-1.3f, 1.3f});  // next to B, within half a unit of it
  EXPECT_EQ(Left(), (std::vector<std::string>{"A"}));
  Tap({-3, 2.5f});  // a unit and a half above A
  Tap({6, -0.5f});  // the ground
  EXPECT_EQ(Left(), (std::vector<std::string>{"A"})) << "empty space and scenery are never deleted";
  // Left() does not list the ground, so it has to be looked up by name.
  EXPECT_NE(scene.Find("Ground"), nullptr);

  // Under the panel: the tap is the interface's.
  scene.Service<UiSystem>().Layout();
  const UiRect r = panel->GetComponent<RectTransform>()->screenRect();
  const Vec2 under{r.x + 20, r.y + r.h * 0.5f};
  // The screen point is turned into a world point so that the box lies right behind the panel;
  // without gravity it stays there until the tap.
  GameObject* hidden = Box(camera->ScreenToWorldPoint({under.x, under.y, 0}).xy(), "Under The Panel");
  hidden->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  MouseScreen(MA::Down, under);
  Step();
  MouseScreen(MA::Up, under);
  Step();
  EXPECT_FALSE(hidden->isDestroying()) << "a tap on the panel deletes nothing under it";
}

TEST_F(DeletePanelTest, ARectangleDeletesWhatLiesInsideItDraggedInAnyDirection) {
  // Corners of the same area, each drag from one corner to the opposite one.
  const Vec2 bottomLeft{-2.5f, 0}, topRight{1.5f, 2.5f};
  const struct {
    const char* direction;
    Vec2 from, to;
  } drags[] = {
      {"down and right", {bottomLeft.x, topRight.y}, {topRight.x, bottomLeft.y}},
      {"up and left", {topRight.x, bottomLeft.y}, {bottomLeft.x, topRight.y}},
      {"up and right", bottomLeft, topRight},
      {"down and left", topRight, bottomLeft},
  };
  for (const auto& d : drags) {
    SCOPED_TRACE(d.direction);
    // Loops over a copy of the root list, so destroying objects cannot disturb the iteration. This
    // clears what the previous direction left behind.
    for (GameObject* g : std::vector<GameObject*>(scene.roots()))
      if (g->GetComponent<Rigidbody2D>()) scene.Destroy(g);
    // Floating where they are put.
    for (GameObject* g : {Box({-2, 0.5f}, "In"), Box({1, 1.5f}, "Also In"), Box({2.4f, 0.5f}, "Out Right"),
                          Box({-1, 3.4f}, "Out Above")})
      g->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    Steps(2);
    // The mode carries over from one direction to the next and the button toggles it, so a second
    // unconditional click would switch back to object mode.
    if (!del->areaSelectionMode()) Click("Delete Mode Button");
    ASSERT_TRUE(del->areaSelectionMode());
    EXPECT_TRUE(del->_selectAreaMessage.get()->activeSelf());

    Drag(d.from, d.to);
    GameObject* selector = del->selectorInstance();
    ASSERT_NE(selector, nullptr) << "the rectangle shows while dragging";
    EXPECT_TRUE(DeletePanel::IsUsingSelector);
    EXPECT_FALSE(del->_selectAreaMessage.get()->activeSelf());
    Vec3 s = selector->transform()->localScale();
    // The scale keeps the sign of the drag, with y reversed: down and right gives 4 by 2.5, up and
    // left gives -4 by -2.5.
    EXPECT_NEAR(s.x, d.to.x - d.from.x, 1e-3);
    EXPECT_NEAR(s.y, -(d.to.y - d.from.y), 1e-3);
    EXPECT_EQ(Left().size(), 4u) << "nothing goes before the release";

    Release(d.to);
    // The rectangle covers x -2.5 to 1.5 and y 0 to 2.5. "In" and "Also In" only just fit,
    // touching its edges, while "Out Right" starts at x 1.9 and "Out Above" at y 2.9.
    EXPECT_EQ(Left(), (std::vector<std::string>{"Out Above", "Out Right"}));
    EXPECT_EQ(del->selectorInstance(), nullptr);
    EXPECT_FALSE(DeletePanel::IsUsingSelector);
    EXPECT_TRUE(del->_selectAreaMessage.get()->activeSelf());
  }
}

TEST_F(DeletePanelTest, ClosingThePanelMidDragDeletesNothingAndLeavesNoRectangle) {
  Box({0, 0.5f}, "Crate");
  Steps(2);
  Click("Delete Mode Button");
  Drag({-1, 0}, {1, 2});
  // A Ref turns empty once its object is destroyed, so it can still be tested after the rectangle
  // has gone.
  Ref<GameObject> selector = del->selectorInstance();
  ASSERT_TRUE(selector);
  panel->SetActive(false);
  // Checked before any frame runs: the flag has to drop during SetActive itself, while the
  // rectangle may take until the next frame to vanish.
  EXPECT_FALSE(DeletePanel::IsUsingSelector) << "the camera may pan again";
  Step();
  EXPECT_FALSE(selector) << "the unfinished rectangle is gone";
  Release({1, 2});
  panel->SetActive(true);
  Step();
  EXPECT_FALSE(del->areaSelectionMode());
  Click("Delete Mode Button");
  Mouse(MA::Up, {1, 2});  // a release with no rectangle behind it
  Step();
  EXPECT_EQ(Left(), (std::vector<std::string>{"Crate"}));
  EXPECT_EQ(del->selectorInstance(), nullptr);
}

TEST_F(DeletePanelTest, WhatHeldADeletedThingLetsGoWithinTheFrame) {
  panel->SetActive(false);  // the grab tool's turn; things go as another finger would delete them
  AudioDevice device{AudioOutput::Null};
  content::AddAudio(scene);
  Human* person = Spawn(2);
  GameObject* crate = Box({-2, 0.5f});
  Steps(20);
  // The grab tool holds the person's hand; a sound follows the crate.
  Mouse(MA::Down, Part(person, "Front Hand")->transform()->position().xy());
  Step();
  ASSERT_TRUE(Grabber::HasGrabbedSomething());
  // 88200 samples at 44100 a second last two seconds, far longer than the three frames played
  // below, so the sound cannot end by itself.
  auto clip = AudioClip::FromSamples("hum", 1, 44100, std::vector<float>(88200, 0.1f));
  Audio::Instance->MakeSound(clip, crate->transform()->position().xy(), crate, 1, 128, false);
  ASSERT_EQ(Audio::Instance->soundCount(), 1);

  Ref<GameObject> held = Part(person, "Front Hand")->gameObject();
  // Fetched before the delete, because GrabbedObject() returns null afterwards.
  TargetJoint2D* spring = Grabber::GrabbedObject()->GetComponent<TargetJoint2D>();
  Deletion::Delete(person->gameObject());
  EXPECT_FALSE(Grabber::HasGrabbedSomething()) << "let go at once, not at the frame's end";
  EXPECT_EQ(Grabber::GrabbedObject(), nullptr);
  EXPECT_FALSE(spring->enabled());
  const Vec3 soundAt = crate->transform()->position();
  Deletion::Delete(crate);
  for (int i = 0; i < 3; ++i) {
    Step();
    device.Update(1.0f / 60.0f);
  }
  EXPECT_FALSE(held);
  ASSERT_EQ(Audio::Instance->soundCount(), 1) << "the sound plays on";
  EXPECT_NEAR(Vec2::Distance(Audio::Instance->sounds()[0]->transform()->position().xy(), soundAt.xy()), 0, 0.01f)
      << "where its leader was";
  // The finger is still down from the grab; moving and lifting it now must not pick anything up.
  Mouse(MA::Move, {0, 3});
  Steps(3);
  Mouse(MA::Up, {0, 3});
  Step();
  EXPECT_FALSE(Grabber::HasGrabbedSomething());
}

TEST_F(DeletePanelTest, ADeleteIsHeardWhereItHappens) {
  AudioDevice device{AudioOutput::Null};
  content::AddAudio(scene);
  del->_deleteSounds = {AudioClip::FromSamples("pop", 1, 44100, std::vector<float>(22050, 0.1f))};
  Box({2, 0.5f});
  Steps(2);
  Tap({2, 0.5f});
  ASSERT_EQ(Audio::Instance->soundCount(), 1);
  EXPECT_NEAR(Audio::Instance->sounds()[0]->transform()->position().x, 2, 1e-3);
  // The first pop lasts half a second and is still counted, so a second sound would make the count
  // 2.
  Tap({-3, 2});  // nothing there: no sound
  EXPECT_EQ(Audio::Instance->soundCount(), 1);
}
