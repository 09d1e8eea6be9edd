// Hands on the real physics world: taking an item onto the hold point, dropping it with its
// one-second wait, clinging while the person is held or airborne, letting go on release,
// on a strong pull and on death, and nothing left held when something held is deleted.
#include "content/dump.h"
#include "hand_fixture.h"
#include "objects/on_pressure_destroyer.h"

using namespace ry;
using ry::testing::CountingItem;
using ry::testing::HoldTest;
using MA = ScriptEvent::MouseAction;

// Puts items, crates and people onto a spawned person's hands and checks what they hold
// afterwards. A hand holds in two ways: an item is pinned to its hold point by Pickup or by a
// touch in give mode, until Drop; a crate or another person is clutched with a grab joint, which
// lasts while the clutching person is in the air or held by the mouse. Tests let the person
// settle, move the object onto the hand and run frames until physics has seen the touch. Rounds of
// a loop share one scene, so each clears away its people and objects before the next.
TEST_F(HoldTest, AnItemIsPinnedByItsHoldPointOrWhereItWasTouchedAndTurnsWithTheHand) {
  for (bool withHoldPoint : {true, false}) {
    SCOPED_TRACE(withHoldPoint ? "with a hold point" : "without one");
    Human* h = Spawn(0);
    Seconds(1);
    CountingItem* stick = Stick({2, 3}, withHoldPoint);
    Hand* hand = FrontHand(h);
    // Touched a little off its grip: an item with a hold point is still held by the grip.
    Vec3 touched = stick->transform()->TransformPoint({-0.15f, 0, 0});
    // Half the stick's length is 0.3, so the grip lies at -0.25 and the touch at -0.15: the two
    // are 0.1 apart, well beyond the 0.03 allowed below, and a wrong pin shows.
    Vec3 pinnedLocal = withHoldPoint ? Vec3{-kStickLength / 2 + 0.05f, 0, 0} : Vec3{-0.15f, 0, 0};
    hand->Pickup(stick, touched);
    EXPECT_EQ(hand->Item(), stick);
    EXPECT_TRUE(stick->IsTaken());
    EXPECT_EQ(stick->creature(), h);
    EXPECT_EQ(stick->transform()->parent(), hand->objectHoldPoint()->transform());
    EXPECT_TRUE(Ignored(stick->gameObject(), Part(h, "Chest")->gameObject())) << "passes through its holder";
    EXPECT_EQ(content::DumpScene(scene)["people"][0]["holding"]["front"], "Stick");
    EXPECT_TRUE(content::DumpScene(scene)["people"][0]["holding"]["back"].is_null());

    // Taken right after the pickup; with the hinge locked the stick keeps this angle to the hand,
    // within 3 degrees, however the hand swings.
    float relative = mathf::DeltaAngle(hand->transform()->WorldAngle(), stick->transform()->WorldAngle());
    // Taken up by the chest and carried off: the hand turns, the item with it.
    Vec2 at = At(Part(h, "Chest"));
    Mouse(MA::Down, at);
    Step();
    Vec2 held = at;
    for (int i = 1; i <= 90; ++i) {
      held = at + Vec2{1.5f, 1.0f} * (static_cast<float>(i) / 90);
      Mouse(MA::Move, held);
      Step();
    }
    Vec2 pinned = stick->transform()->TransformPoint(pinnedLocal).xy();
    EXPECT_LT((pinned - HoldPointOf(hand)).Magnitude(), 0.03f) << "the pinned point stays on the hold point";
    EXPECT_NEAR(mathf::DeltaAngle(hand->transform()->WorldAngle(), stick->transform()->WorldAngle()), relative, 3)
        << "the hinge is locked";
    Mouse(MA::Up, held);
    Step();
    // The dump is read at people[0], so this round's person has to be gone before the next one is
    // spawned.
    scene.Destroy(h->transform()->root()->gameObject());
    Step();
  }
}

TEST_F(HoldTest, InGiveModeOnlyThePersonAskedTakesTheItemItsHandTouchesAndOnlyOneNobodyHolds) {
  enum Asked { Toucher, Other, Nobody };
  struct Case {
    const char* what;
    Asked asked;
    bool heldByOther;
    bool taken;
  };
  for (Case c : {Case{"the toucher asked", Toucher, false, true}, Case{"another person asked", Other, false, false},
                 Case{"nobody asked", Nobody, false, false}, Case{"held by another", Toucher, true, false}}) {
    SCOPED_TRACE(c.what);
    Human* toucher = Spawn(-1.5f);
    Human* other = Spawn(1.5f);
    Seconds(1);
    CountingItem* stick = Stick({0, 3});
    if (c.heldByOther) Give(FrontHand(other), stick);
    // In the last case the toucher is asked as well, which leaves the other holder as the one
    // reason for not taking the stick.
    askedToTake = c.asked == Toucher ? toucher : c.asked == Other ? other : nullptr;
    // Reset after the direct Give, so that the count covers the touch alone.
    itemsTaken = 0;
    MoveOnto(stick->gameObject(), FrontHand(toucher));
    Steps(3);
    // The item lies over both hands: either may take it.
    Hand* taker = FrontHand(toucher)->Item() == stick ? FrontHand(toucher) : BackHand(toucher);
    EXPECT_EQ(taker->Item() == stick, c.taken);
    EXPECT_EQ(stick->creature() == toucher, c.taken);
    EXPECT_EQ(itemsTaken, c.taken ? 1 : 0) << "the panel hears of each take";
    if (c.taken) {
      EXPECT_LT((GripOf(stick) - HoldPointOf(taker)).Magnitude(), 0.03f);
    }
    if (c.heldByOther) {
      EXPECT_EQ(stick->creature(), other) << "still the first holder's";
    }
    scene.Destroy(toucher->gameObject());
    scene.Destroy(other->gameObject());
    scene.Destroy(stick->gameObject());
    Step();
  }
}

TEST_F(HoldTest, ADroppedItemPassesThroughThePersonForASecondWhileTheHandTakesNothing) {
  Human* h = Spawn(0);
  Seconds(1);
  CountingItem* stick = Stick({2, 3});
  Hand* hand = FrontHand(h);
  Give(hand, stick);
  Seconds(0.5f);
  hand->Drop();
  EXPECT_EQ(hand->Item(), nullptr);
  EXPECT_FALSE(stick->IsTaken());
  EXPECT_EQ(stick->creature(), nullptr);
  EXPECT_EQ(stick->transform()->parent(), nullptr) << "back at the top of the scene";
  EXPECT_TRUE(hand->isDroppingItem());
  Step();
  EXPECT_EQ(stick->GetComponent<HingeJoint2D>(), nullptr) << "the holding joint is gone";

  askedToTake = h;
  // With frames of a sixtieth of a second, the wait has run for about 0.47 of its one second when
  // the next check is made; the 0.6 seconds after that take it past the end, to about 1.07.
  Seconds(0.4f);
  MoveOnto(stick->gameObject(), hand);
  Steps(3);
  EXPECT_EQ(stick->creature(), nullptr) << "nothing is taken during the wait";
  EXPECT_TRUE(Ignored(stick->gameObject(), Part(h, "Chest")->gameObject())) << "still passes through the person";

  Seconds(0.6f);
  EXPECT_FALSE(hand->isDroppingItem());
  EXPECT_FALSE(Ignored(stick->gameObject(), Part(h, "Chest")->gameObject())) << "collides with the person again";
  MoveOnto(stick->gameObject(), hand);
  Steps(3);
  EXPECT_EQ(stick->creature(), h) << "taken again after the wait";
}

TEST_F(HoldTest, APersonDraggedThroughTheAirClingsToACrateItTouchesAndLetsGoTheFrameAfterRelease) {
  Human* h = Spawn(0);
  Seconds(1);
  // Lifted clear of the floor, since a person with its feet down clings on other terms, as the
  // next test shows.
  Vec2 held = LiftByChest(h, 2.5f);
  Hand* hand = FrontHand(h);
  GameObject* crate = Box({0, 0}, 0.3f);
  MoveOnto(crate, hand);
  // A frame can pass without a physics step, and the touch is noticed in one, so a plain Step
  // would at times find no joint yet.
  TouchStep();
  ASSERT_NE(hand->grabJoint(), nullptr) << "clings to the crate";
  EXPECT_EQ(hand->grabJoint()->connectedBody(), crate->GetComponent<Rigidbody2D>());
  EXPECT_FLOAT_EQ(hand->grabJoint()->breakForce(), 50) << "the option's default";
  for (int i = 1; i <= 60; ++i) {  // carried sideways for a second
    Mouse(MA::Move, held + Vec2{2.0f * static_cast<float>(i) / 60, 0});
    Step();
  }
  EXPECT_NE(hand->grabJoint(), nullptr) << "holds on while the person is held";
  EXPECT_LT((crate->transform()->position().xy() - At(Part(h, "Front Hand"))).Magnitude(), 0.6f)
      << "the crate is carried along";
  Mouse(MA::Up, held + Vec2{2, 0});
  Step();
  Step();
  EXPECT_EQ(hand->grabJoint(), nullptr) << "let go the frame after the release";
  float y = crate->transform()->position().y;
  Seconds(1);
  EXPECT_LT(crate->transform()->position().y, y - 0.5f) << "the crate falls away";
}

TEST_F(HoldTest, APersonOnItsFeetClingsOnlyWhileTheGrabToolHoldsIt) {
  enum Holder { None, Tool, OtherPerson };
  struct Case {
    const char* what;
    Holder holder;
    bool clings;
  };
  for (Case c : {Case{"nobody holds it", None, false}, Case{"the grab tool holds it", Tool, true},
                 Case{"another person holds it, but it stands: let go at once", OtherPerson, false}}) {
    SCOPED_TRACE(c.what);
    Human* h = Spawn(0);
    Human* holder = Spawn(6);
    Seconds(1);
    // If a foot were off the floor, the hand could cling for that reason and the cases would prove
    // nothing.
    ASSERT_TRUE(h->BothFeetTouch());
    Vec2 chest = At(Part(h, "Chest"));
    if (c.holder == Tool) {
      Mouse(MA::Down, chest);
      Step();
    }
    // The holder is entered directly and nobody is lifted, so the person counts as held while both
    // its feet stay on the floor.
    if (c.holder == OtherPerson) h->AddGrabbedBy(holder);
    GameObject* crate = Box({0, 0}, 0.3f);
    MoveOnto(crate, FrontHand(h));
    TouchStep();
    EXPECT_EQ(FrontHand(h)->grabJoint() != nullptr, c.clings);
    if (c.holder == Tool) {
      Mouse(MA::Up, chest);
      Step();
    }
    scene.Destroy(h->gameObject());
    scene.Destroy(holder->gameObject());
    scene.Destroy(crate);
    Step();
  }
}

TEST_F(HoldTest, AClutchBreaksUnderMoreThanItsForceLimitAndIsReleasedCleanly) {
  struct Case {
    float crateMass, limit;
    bool breaks;
  };
  // With gravity near 9.81 a crate of 12 pulls with about 118, more than a limit of 50 and far
  // below 1000, while one of 0.2 pulls with about 2.
  for (Case c : {Case{0.2f, 50, false}, Case{12, 50, true}, Case{12, 1000, false}}) {
    SCOPED_TRACE(::testing::Message() << c.crateMass << " kg on a limit of " << c.limit);
    OptionValues::HumanHandGrabForceLimitWhileInTheAir = c.limit;
    Human* h = Spawn(0);
    Seconds(1);
    Vec2 held = LiftByChest(h, 3);
    GameObject* crate = Box({0, 0}, c.crateMass);
    MoveOnto(crate, BackHand(h));
    TouchStep();
    ASSERT_NE(BackHand(h)->grabJoint(), nullptr);
    Seconds(1);
    EXPECT_EQ(BackHand(h)->grabJoint() == nullptr, c.breaks);
    Mouse(MA::Up, held);
    Seconds(0.5f);
    EXPECT_EQ(BackHand(h)->grabJoint(), nullptr);
    scene.Destroy(h->gameObject());
    scene.Destroy(crate);
    Step();
  }
}

TEST_F(HoldTest, ClutchingAPersonRecordsTheHolderUntilTheClutchEnds) {
  Human* h = Spawn(-3);
  Human* other = Spawn(3);
  Seconds(1);
  Vec2 held = LiftByChest(h, 2.5f);
  // The other person is put with its chest on the clutching hand.
  Vec2 chestFromRoot = At(Part(other, "Chest")) - other->transform()->position().xy();
  Vec2 hand = At(Part(h, "Front Hand"));
  // The root is placed so that the chest, not the root, meets the hand: with the hand at height
  // 3.5 and the chest 1.2 above the root, the root goes to 2.3.
  other->transform()->SetPosition({hand.x - chestFromRoot.x, hand.y - chestFromRoot.y, 0});
  TouchStep();
  ASSERT_NE(FrontHand(h)->grabJoint(), nullptr);
  ASSERT_EQ(other->CreaturesGrabbedBy.size(), 1u);
  EXPECT_EQ(other->CreaturesGrabbedBy[0].get(), h);
  Seconds(1);
  for (BodyPart* p : other->GetComponentsInChildren<BodyPart>())
    EXPECT_LE(p->Influence, OptionValues::BodyPartMovementWhenGrabbed + 0.05f) << p->name() << " hangs limp";
  Mouse(MA::Up, held);
  Steps(2);
  EXPECT_TRUE(other->CreaturesGrabbedBy.empty()) << "the release removes the holder";
  // The other person clutched back while hanging: two clutching each other let go as well.
  EXPECT_TRUE(h->CreaturesGrabbedBy.empty());
  EXPECT_EQ(FrontHand(other)->grabJoint(), nullptr);
  EXPECT_EQ(BackHand(other)->grabJoint(), nullptr);
}

TEST_F(HoldTest, ADeadPersonsHandsLetGoOfWhatTheyClutchAndDropWhatTheyHold) {
  Human* h = Spawn(0);
  Seconds(1);
  CountingItem* stick = Stick({2, 3});
  Give(FrontHand(h), stick);
  Vec2 held = LiftByChest(h, 2.5f);
  GameObject* crate = Box({0, 0}, 0.3f);
  MoveOnto(crate, BackHand(h));
  TouchStep();
  ASSERT_NE(BackHand(h)->grabJoint(), nullptr);
  // The front hand holds an item and the back hand clutches a crate, so one death covers both ways
  // of holding. The item is dropped within Die; the clutch is checked a frame later.
  h->Die();
  EXPECT_EQ(FrontHand(h)->Item(), nullptr);
  EXPECT_FALSE(stick->IsTaken());
  EXPECT_EQ(stick->transform()->parent(), nullptr);
  Step();
  EXPECT_EQ(BackHand(h)->grabJoint(), nullptr);
  nlohmann::json holding = content::DumpScene(scene)["people"][0]["holding"];
  EXPECT_TRUE(holding["front"].is_null() && holding["back"].is_null()) << holding.dump();

  // The person is asked to take the stick and is still held up by the mouse, conditions under
  // which a living hand would take and cling.
  askedToTake = h;
  GameObject* another = Box({0, 0}, 0.3f);
  MoveOnto(another, BackHand(h));
  MoveOnto(stick->gameObject(), FrontHand(h));
  Seconds(1.5f);  // past the drop wait
  // Placed again after the wait, so that the drop cannot be what keeps the hand from taking it.
  MoveOnto(stick->gameObject(), FrontHand(h));
  Steps(3);
  EXPECT_EQ(BackHand(h)->grabJoint(), nullptr) << "a dead hand clutches nothing";
  EXPECT_EQ(stick->creature(), nullptr) << "and takes nothing";
  Mouse(MA::Up, held);
  Step();
}

TEST_F(HoldTest, DeletingWhatAHandHoldsOrClutchesLeavesNothingHeld) {
  enum Deleted { HeldItem, DroppedItemDuringTheWait, ClutchedCrate, ClutchedPerson, Holder };
  for (Deleted d : {HeldItem, DroppedItemDuringTheWait, ClutchedCrate, ClutchedPerson, Holder}) {
    SCOPED_TRACE(static_cast<int>(d));
    Human* h = Spawn(-3);
    Human* other = Spawn(3);
    Seconds(1);
    Hand* hand = FrontHand(h);
    CountingItem* stick = Stick({2, 3});
    Vec2 held{};
    GameObject* crate = nullptr;
    if (d == HeldItem || d == DroppedItemDuringTheWait) Give(hand, stick);
    if (d == DroppedItemDuringTheWait) hand->Drop();
    // These three need the person in the air; in the Holder case the hand clutches the other
    // person, as in ClutchedPerson, and it is the clutching one that goes.
    if (d == ClutchedCrate || d == ClutchedPerson || d == Holder) {
      held = LiftByChest(h, 2.5f);
      if (d == ClutchedCrate) {
        crate = Box({0, 0}, 0.3f);
        MoveOnto(crate, hand);
      } else {
        Vec2 chestFromRoot = At(Part(other, "Chest")) - other->transform()->position().xy();
        Vec2 at = At(Part(h, "Front Hand"));
        other->transform()->SetPosition({at.x - chestFromRoot.x, at.y - chestFromRoot.y, 0});
      }
      TouchStep();
      ASSERT_NE(hand->grabJoint(), nullptr);
    }
    switch (d) {
      // Both remove the stick, once in the hand and once while the wait after Drop still runs.
      case HeldItem:
      case DroppedItemDuringTheWait: scene.Destroy(stick->gameObject()); break;
      case ClutchedCrate: scene.Destroy(crate); break;
      case ClutchedPerson: scene.Destroy(other->gameObject()); break;
      case Holder: scene.Destroy(h->gameObject()); break;
    }
    Steps(2);
    // The hand went with its person, so its pointer is left alone and the other person is asked
    // instead.
    if (d == Holder) {
      EXPECT_TRUE(other->CreaturesGrabbedBy.empty()) << "a holder that is gone holds nobody";
    } else {
      EXPECT_EQ(hand->Item(), nullptr);
      EXPECT_EQ(hand->grabJoint(), nullptr);
      hand->Drop();  // nothing to drop
      // Longer than the one-second wait, which has to finish although the item it was for no
      // longer exists.
      Seconds(1.2f);
      EXPECT_FALSE(hand->isDroppingItem()) << "the wait ends without its item";
      if (d == ClutchedCrate) {  // and the hand clings again
        // The mouse still holds the person in the air, so a new crate is enough to test the hand
        // again.
        GameObject* next = Box({0, 0}, 0.3f);
        MoveOnto(next, hand);
        TouchStep();
        EXPECT_NE(hand->grabJoint(), nullptr);
      }
    }
    Mouse(MA::Up, held);
    Step();
    for (GameObject* g : scene.roots())
      if (g->GetComponent<Human>() || g->GetComponent<Rigidbody2D>()) scene.Destroy(g);
    Step();
  }
}

TEST_F(HoldTest, ACrushedArmDropsWhatItsHandHolds) {
  Human* h = Spawn(0);
  Seconds(1);
  CountingItem* front = Stick({2, 3});
  CountingItem* back = Stick({-2, 3});
  Give(FrontHand(h), front);
  Give(BackHand(h), back);
  // Called on the forearm, not the hand: the hand is found from the part that was crushed, and the
  // search stays in that arm.
  OnPressureDestroyer::DropHeldItem(Part(h, "Front Forearm")->gameObject());
  EXPECT_EQ(FrontHand(h)->Item(), nullptr);
  EXPECT_FALSE(front->IsTaken());
  EXPECT_EQ(BackHand(h)->Item(), back) << "the other arm keeps its item";
}

TEST_F(HoldTest, GrabbingAHeldItemMarksNobody) {
  Human* h = Spawn(0);
  Seconds(1);
  CountingItem* stick = Stick({2, 3});
  Give(FrontHand(h), stick);
  Seconds(0.5f);
  // 0.3 - 0.05 = 0.25 to the right of the middle, while the grip is 0.25 to the left, so the mouse
  // meets the stick half a unit away from the hand.
  Vec2 farEnd = stick->transform()->TransformPoint({kStickLength / 2 - 0.05f, 0, 0}).xy();
  Mouse(MA::Down, farEnd);
  Step();
  // Without this the next check would also pass if the mouse had caught nothing.
  ASSERT_EQ(Grabber::GrabbedObject(), stick->gameObject());
  EXPECT_FALSE(h->IsGrabbedByTool);
  Mouse(MA::Up, farEnd);
  Step();
}
