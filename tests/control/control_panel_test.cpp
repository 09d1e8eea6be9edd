// The control panel: a tap selects a living person; give mode, item mode, the sliders, the
// marker, flipping and chasing; the person is let go when it dies or is deleted.
#include "control/control_fixture.h"
#include "creatures/hand_fixture.h"
#include "interaction/deletion.h"
#include "objects/projectile.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/log.h"

using namespace ry;
using ry::testing::ControlTest;
using ry::testing::CountingItem;
using MA = ScriptEvent::MouseAction;

namespace {

// Adds what the fixture lacks for these tests: a drag into the hands through the real grab tool,
// an item that counts its uses, and a count of shots in flight. Each test starts with the panel
// open and nobody selected.
struct ControlPanelTest : ControlTest {
  // Give mode, then `item` dragged by the grab tool from where it lies into the person's
  // hands, as a player does it; returns the hand that took it.
  Hand* GiveByDrag(Human* h, GameObject* item) {
    // Hands take items only in give mode, so this needs a person already under control.
    panel->Give();
    Seconds(0.3f);  // it lies still
    Vec2 from = item->transform()->position().xy();
    Mouse(MA::Down, from);
    Step();
    Hand* took = nullptr;
    // Ends as soon as a hand has the item, or after 60 steps.
    for (int i = 1; i <= 60 && !took; ++i) {
      // The hand is looked up again in each step because the person moves. The pointer covers a
      // fortieth of the way per step: a quarter at step 10, all of it at step 40, and the last 20
      // steps stay on the hand.
      Vec2 to = At(Part(h, "Front Hand"));
      Mouse(MA::Move, from + (to - from) * std::min(1.0f, i / 40.0f));
      Step();
      // The drag aims at the front hand, but either may take the item. Comparing the object keeps
      // something already held in the other hand from counting as this pick-up.
      for (Hand* hand : {FrontHand(h), BackHand(h)})
        if (hand->Item() && hand->Item()->gameObject() == item) took = hand;
    }
    Mouse(MA::Up, item->transform()->position().xy());
    Step();
    // A failure is recorded but null is still returned, so callers that use the hand must check it
    // themselves.
    EXPECT_NE(took, nullptr) << item->name() << " dragged into the hands";
    return took;
  }
  // Makes a small item with a body, a collider and the "Item" tag. Its mass is left to the
  // collider's area and density, and its `uses` counter shows whether a press reached it.
  CountingItem* Stick(Vec2 at) {
    GameObject* go = scene.CreateObject("Stick");
    go->SetTag("Item");
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<Rigidbody2D>()->SetUseAutoMass(true);
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({0.6f, 0.08f});
    box->SetDensity(0.2f);
    return go->AddComponent<CountingItem>();
  }
  int Projectiles() { return static_cast<int>(scene.FindAll<Projectile>().size()); }
};

TEST_F(ControlPanelTest, ATapWithinOneUnitOfALivingPersonSelectsItAndShowsTheBaseControls) {
  Human* h = Standing(0);
  EXPECT_TRUE(Shown(panel->_selectCreatureMessage));
  EXPECT_FALSE(Shown(panel->_baseControls));
  Tap(At(Part(h, "Chest")) + Vec2{0.9f, 0});  // beside the chest, within the radius
  ASSERT_EQ(UnderControl(), h);
  EXPECT_FALSE(Shown(panel->_selectCreatureMessage));
  EXPECT_TRUE(Shown(panel->_baseControls));
  EXPECT_FALSE(panel->isInItemMode());
  ASSERT_NE(panel->pointerInstance(), nullptr) << "a marker points at the person";
  // The marker is compared with the head after one more step, and only in x and y.
  Step();
  Vec3 head = h->Head()->transform()->position(), marker = panel->pointerInstance()->transform()->position();
  EXPECT_NEAR(marker.x, head.x, 1e-4);
  EXPECT_NEAR(marker.y, head.y, 1e-4);
}

TEST_F(ControlPanelTest, TapsThatFindNoLivingPersonSelectNobody) {
  Human* h = Standing(0);
  Human* dead = Standing(4);
  GameObject* crate = Crate({-4, 0.5f});
  dead->Die();
  Step();
  // The first case is 1.5 units from the chest, where the test above selects at 0.9, so the two
  // bracket the one-unit radius. Since no case may select anybody, each starts from the same state
  // as the first.
  struct {
    const char* what;
    Vec2 at;
  } taps[] = {{"empty ground, 1.5 from the person", At(Part(h, "Chest")) + Vec2{1.5f, 0}},
              {"a dead person", At(Part(dead, "Chest"))},
              {"a crate", crate->transform()->position().xy()}};
  for (auto& t : taps) {
    Tap(t.at);
    EXPECT_EQ(UnderControl(), nullptr) << t.what;
    EXPECT_FALSE(Shown(panel->_baseControls)) << t.what;
  }
  // A forearm cut off from the head is no handle on its person.
  Part(h, "Front Forearm")->TearOff();
  Seconds(0.5f);
  // The hand goes with the severed forearm, so this taps the loose piece wherever it has fallen,
  // while its owner is still alive.
  Tap(At(Part(h, "Front Hand")));
  EXPECT_EQ(UnderControl(), nullptr) << "a torn-off forearm";
}

TEST_F(ControlPanelTest, TappingThePersonAlreadyUnderControlRebuildsNothingAndShowsNoMarker) {
  Human* h = Standing(0);
  Select(h);
  // A copy of the references, not of the previews: a rebuilt strip would hold different objects
  // and fail the comparison below.
  std::vector<Ref<GameObject>> strip = panel->generatedPreviews();
  ASSERT_FALSE(strip.empty());
  // Outlasts the marker, so a marker found after the second tap could only be a new one.
  Seconds(2.1f);
  ASSERT_EQ(panel->pointerInstance(), nullptr) << "the marker is gone after 2 s";
  Select(h);
  EXPECT_EQ(panel->generatedPreviews(), strip) << "the same previews";
  // An object queued for destruction can still be reached through its reference, so equal
  // references alone would not prove the previews were kept.
  for (const Ref<GameObject>& p : strip) EXPECT_TRUE(p && !p.get()->isDestroying());
  EXPECT_EQ(panel->pointerInstance(), nullptr);
}

TEST_F(ControlPanelTest, TheMarkerGoesAfterTwoSecondsOfRealTimeWhilePausedAndAtOnceOnAnotherSelection) {
  Human* a = Standing(-1.5f);
  Human* b = Standing(1.5f);
  // Stops game time only; the steps below still advance real time, which the marker has to count.
  Time::SetTimeScale(0);
  Select(a);
  Ref<GameObject> first = panel->pointerInstance();
  ASSERT_TRUE(first);
  // 1.8 s and then 2.1 s in total bracket the two-second limit from both sides.
  Seconds(1.8f);
  EXPECT_TRUE(first && !first.get()->isDestroying()) << "still there at 1.8 s";
  Seconds(0.3f);
  EXPECT_FALSE(first) << "gone after 2 s of real time, with the game's time stopped";

  Time::SetTimeScale(1);
  Select(b);
  Ref<GameObject> second = panel->pointerInstance();
  // Selecting takes only two steps, far less than two seconds, so the old marker cannot have
  // simply run out.
  Select(a);
  EXPECT_TRUE(!second || second.get()->isDestroying()) << "another selection takes the old marker at once";
  ASSERT_NE(panel->pointerInstance(), nullptr);
  Ref<GameObject> third = panel->pointerInstance();
  panelObject->SetActive(false);
  // No step runs after closing, so the marker must be destroyed or marked for it within SetActive
  // itself.
  EXPECT_TRUE(!third || third.get()->isDestroying()) << "closing the panel takes the marker";
}

TEST_F(ControlPanelTest, TheBloodSliderOnlyMovesDownAndThePoseStrengthNeverExceedsIt) {
  Human* h = Standing(0);
  // Every attached part is halved, so the whole person is at 0.5. The later factors build on this:
  // 0.5 times 1.5 is 0.75, and 0.75 times 0.4 is 0.3.
  for (const Ref<BodyPart>& p : h->ConnectedBodyParts) p.get()->SetInitialBlood(p.get()->blood() * 0.5f);
  Slider* pose = panel->_creaturePoseInfluenceSlider.get();
  Slider* blood = panel->_creatureBloodSlider.get();
  // Slider and person are both set to 0.8 without the change callback, so the drop to 0.5 must
  // come from the selection.
  pose->SetValueWithoutNotify(0.8f);
  h->PoseInfluence = 0.8f;
  Select(h);
  EXPECT_NEAR(blood->value(), 0.5f, 0.01f) << "half the blood left";
  EXPECT_NEAR(pose->value(), 0.5f, 0.01f) << "pose strength brought down to the blood left";
  EXPECT_NEAR(h->PoseInfluence, 0.5f, 0.01f);

  // Dragged up, the pose strength comes back down; the blood slider never goes up again.
  pose->SetValue(1);
  Step();
  EXPECT_NEAR(pose->value(), 0.5f, 0.01f);
  EXPECT_NEAR(h->PoseInfluence, 0.5f, 0.01f);
  // Blood rises to 0.75, yet the slider has to stay at 0.5.
  for (const Ref<BodyPart>& p : h->ConnectedBodyParts) p.get()->SetInitialBlood(p.get()->blood() * 1.5f);
  Steps(3);
  EXPECT_NEAR(blood->value(), 0.5f, 0.01f) << "more blood does not move the slider up";
  // Blood falls to 0.3, now below the slider's 0.5, so the slider follows and takes the pose
  // strength down with it.
  for (const Ref<BodyPart>& p : h->ConnectedBodyParts) p.get()->SetInitialBlood(p.get()->blood() * 0.4f);
  Steps(2);
  EXPECT_NEAR(blood->value(), 0.3f, 0.01f) << "less blood moves it down";
  EXPECT_NEAR(pose->value(), 0.3f, 0.01f);

  // A lower pose strength is the player's to set.
  pose->SetValue(0.1f);
  Step();
  EXPECT_NEAR(h->PoseInfluence, 0.1f, 1e-4);
}

TEST_F(ControlPanelTest, GiveModeEndsWhenAHandTakesAnItemAndTheGiveButtonHidesWhenBothHandsHoldOne) {
  Human* h = Standing(0);
  Human* other = Standing(3);
  Select(h);
  EXPECT_TRUE(Shown(panel->_giveButton));
  panel->Give();
  EXPECT_TRUE(ControlPanel::IsReadyToTakeAnItem);
  EXPECT_FALSE(Shown(panel->_giveButton));
  EXPECT_TRUE(Shown(panel->_giveCancelButton));
  EXPECT_TRUE(Shown(panel->_dragIntoHandMessage));

  // Another person's hand takes nothing.
  CountingItem* stick = Stick({3, 3});
  Vec3 otherHand = FrontHand(other)->transform()->position();
  // Puts the stick right on the other person's hand, so contact alone is tested, without the grab
  // tool. Give mode must stay on afterwards for the drag that follows.
  stick->transform()->SetPosition({otherHand.x, otherHand.y, 0});
  Steps(3);
  EXPECT_EQ(FrontHand(other)->Item(), nullptr) << "only the person under control takes items";
  EXPECT_TRUE(ControlPanel::IsReadyToTakeAnItem);

  Hand* first = GiveByDrag(h, Pistol({2, 0.3f}));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(ControlPanel::IsReadyToTakeAnItem) << "give mode ends on the pick-up";
  EXPECT_FALSE(Shown(panel->_giveCancelButton));
  EXPECT_FALSE(Shown(panel->_dragIntoHandMessage));
  EXPECT_TRUE(Shown(panel->_giveButton)) << "one hand is still free";

  Seconds(1.0f);
  // A new stick, since the first one was left at the other person's hand.
  ASSERT_NE(GiveByDrag(h, Stick({2, 0.3f})->gameObject()), nullptr);
  EXPECT_FALSE(Shown(panel->_giveButton)) << "both hands hold something";
  EXPECT_FALSE(Shown(panel->_giveCancelButton));

  // Without give mode a free hand takes nothing.
  panel->SwitchItemPanel();
  panel->DropItem();
  EXPECT_FALSE(panel->isInItemMode()) << "dropping goes back to base mode";
  // Checked with no step after DropItem, so both hands must be empty by the time the call returns.
  EXPECT_EQ(FrontHand(h)->Item(), nullptr);
  EXPECT_EQ(BackHand(h)->Item(), nullptr);
  EXPECT_TRUE(Shown(panel->_giveButton));
}

TEST_F(ControlPanelTest, ItemModeAimsTheFirearmAndUsesTheOtherItemOnTheSamePress) {
  Human* h = Standing(0);
  Select(h);
  Hand* gunHand = GiveByDrag(h, Pistol({2, 0.3f}));
  ASSERT_NE(gunHand, nullptr);
  Seconds(1.0f);
  CountingItem* stick = Stick({2, 0.3f});
  ASSERT_NE(GiveByDrag(h, stick->gameObject()), nullptr);
  Seconds(1.0f);
  Arm* gunArm = gunHand->GetComponentInParent<Arm>();
  ASSERT_NE(gunArm, nullptr);

  // In base mode a tap on the scene uses nothing.
  Tap({4, 1.2f});
  EXPECT_EQ(stick->uses, 0);
  EXPECT_FALSE(gunArm->isAiming());

  Click("Use Items Button");
  ASSERT_TRUE(panel->isInItemMode());
  EXPECT_TRUE(Shown(panel->_interactWithScreenMessage));
  EXPECT_TRUE(Shown(panel->_itemControlsUseButton)) << "the drop button shows while something is held";
  EXPECT_FLOAT_EQ(panel->_baseControls.get()->transform()->localScale().x, 0) << "the base controls take no width";
  Mouse(MA::Down, {4, 1.2f});
  // The button is still down here: aiming and using the other item must both start on the press,
  // not on the release.
  Step();
  EXPECT_TRUE(gunArm->isAiming()) << "the firearm's arm aims";
  EXPECT_EQ(stick->uses, 1) << "the other item is used on the same press";
  EXPECT_FALSE(Shown(panel->_interactWithScreenMessage));
  Mouse(MA::Up, {4, 1.2f});
  bool fired = false;
  // The shot comes some steps after the press, so this waits up to 60 steps and stops at the first
  // projectile; by then the aim must be over.
  for (int i = 0; i < 60 && !fired; ++i) {
    Step();
    fired = Projectiles() > 0;
  }
  EXPECT_TRUE(fired) << "the aim ends in a shot";
  EXPECT_FALSE(gunArm->isAiming());
}

TEST_F(ControlPanelTest, NothingIsUsedWhileThePersonOrOneOfItsPartsIsGrabbed) {
  Human* h = Standing(0);
  GameObject* crate = Crate({-4, 0.5f});
  Select(h);
  CountingItem* stick = Stick({2, 0.3f});
  ASSERT_NE(GiveByDrag(h, stick->gameObject()), nullptr);
  Seconds(1.0f);
  panel->SwitchItemPanel();
  // A press that the grab tool takes: what it grabs decides.
  auto usesOnPress = [&](Vec2 at) {
    int before = stick->uses;
    Mouse(MA::Down, at);
    Steps(10);
    Mouse(MA::Up, at);
    Steps(70);  // the stab is over and the person stands again
    return stick->uses - before;
  };
  EXPECT_EQ(usesOnPress(At(Part(h, "Chest"))), 0) << "dragged by the chest";
  EXPECT_EQ(usesOnPress(At(Part(h, "Head"))), 0) << "dragged by the head";
  EXPECT_EQ(usesOnPress(At(Part(h, "Front Hand"))), 0) << "held by a hand, which marks nobody grabbed";
  EXPECT_EQ(usesOnPress(crate->transform()->position().xy()), 1) << "the grab tool takes a crate";
  EXPECT_EQ(usesOnPress({4, 1}), 1) << "a press on empty scene";
  // A press on the interface.
  std::optional<Vec2> back = UiQuery::FindElementCenter("Back Button", &scene);
  // Stops the test here if the button cannot be found, since its position is used below.
  ASSERT_TRUE(back);
  int before = stick->uses;
  // MouseScreen takes screen coordinates, unlike the world positions used above. The point lies 30
  // pixels from the button's centre.
  MouseScreen(MA::Down, *back + Vec2{0, 30});
  Step();
  MouseScreen(MA::Up, *back + Vec2{0, 30});
  Step();
  EXPECT_EQ(stick->uses, before) << "a press on the item controls";
}

TEST_F(ControlPanelTest, ThePersonIsLetGoInTheFrameItDiesOrIsDeleted) {
  Human* h = Standing(-1.5f);
  Human* other = Standing(1.5f);
  Select(h);
  // Chasing and give mode are both switched on first, so the death has each of them to undo.
  panel->Chase();
  panel->Give();
  h->Die();
  Step();
  EXPECT_EQ(UnderControl(), nullptr);
  EXPECT_FALSE(Shown(panel->_baseControls));
  EXPECT_FALSE(ControlPanel::IsReadyToTakeAnItem);
  EXPECT_FALSE(panel->isChasing());
  EXPECT_TRUE(CameraFollow::Instance()->targets().empty());
  EXPECT_TRUE(panel->generatedPreviews().empty());
  EXPECT_TRUE(panelObject->activeSelf()) << "the panel stays open";

  Select(other);
  // The second person is deleted from item mode, so letting go must also end that mode.
  panel->SwitchItemPanel();
  ASSERT_EQ(UnderControl(), other);
  Deletion::Delete(other->gameObject());
  // No step runs between the deletion and this check, so the panel cannot leave the release to its
  // next update.
  EXPECT_EQ(UnderControl(), nullptr) << "let go within the deletion";
  EXPECT_FALSE(panel->isInItemMode());
  Step();
  // Runs on after the deletion, so an update that still reached for the deleted person would show
  // up here.
  Steps(2);
}

TEST_F(ControlPanelTest, ChaseFollowsEveryAttachedPartUntilStoppedOrAnotherIsSelected) {
  Human* a = Standing(-1.5f);
  Human* b = Standing(1.5f);
  Select(a);
  Click("Chase Button");
  EXPECT_TRUE(panel->isChasing());
  EXPECT_FALSE(Shown(panel->_baseControlsChaseButton));
  EXPECT_TRUE(Shown(panel->_baseControlsStopChasingButton));
  // The equal count together with the membership check below shows that the targets are the
  // attached parts and nothing else.
  EXPECT_EQ(CameraFollow::Instance()->targets().size(), a->ConnectedBodyParts.size());
  for (const Ref<BodyPart>& p : a->ConnectedBodyParts) EXPECT_TRUE(CameraFollow::Instance()->HasTarget(p.get()->gameObject()));
  Click("Stop Chasing Button");
  EXPECT_TRUE(CameraFollow::Instance()->targets().empty());
  EXPECT_TRUE(Shown(panel->_baseControlsChaseButton));

  panel->Chase();
  Select(b);
  EXPECT_FALSE(panel->isChasing()) << "selecting another stops the chase";
  EXPECT_TRUE(CameraFollow::Instance()->targets().empty());
  panel->Chase();
  panelObject->SetActive(false);
  // Again checked without a step: closing the panel must clear the targets and let go of the
  // person at once.
  EXPECT_TRUE(CameraFollow::Instance()->targets().empty()) << "closing the panel stops it";
  EXPECT_EQ(UnderControl(), nullptr);
}

TEST_F(ControlPanelTest, FlipTurnsTheLivingPersonAndTheKeysWorkOnlyInDevelopmentBuilds) {
  Human* h = Standing(0);
  Select(h);
  Click("Flip Person Button");
  EXPECT_TRUE(h->IsTurnedToLeft);
  // Presses in one frame and releases in the next, so the second E is a new press and not the
  // first one still held.
  auto key = [&](const char* name) {
    script.Add(frame, ScriptEvent::Key(name, true));
    Step();
    script.Add(frame, ScriptEvent::Key(name, false));
    Step();
  };
  // From pose 0, E twice goes to 1 and then 2, and Q goes back to 1. F then undoes the turn made
  // by the button.
  key("E");
  key("E");
  key("Q");
  key("F");
  // Both kinds of build are checked. In a release build the person stays turned left because the
  // interface button worked and F did not.
  if (Log::IsDevelopmentBuild()) {
    EXPECT_EQ(h->currentPoseIndex(), 1) << "E twice, Q once";
    EXPECT_FALSE(h->IsTurnedToLeft) << "F flips";
  } else {
    EXPECT_EQ(h->currentPoseIndex(), 0) << "release builds: the keys do nothing";
    EXPECT_TRUE(h->IsTurnedToLeft);
  }
}

}  // namespace
