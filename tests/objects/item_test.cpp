// Items on the real physics world: blades that cut people they strike fast enough, taking
// and dropping, mirrored copies, and the stab toward the pointer.
#include "content/dump.h"
#include "objects/item_fixture.h"

using namespace ry;
using ry::testing::ItemTest;

namespace {

// A collision as the physics world reports it to the blade: its own collider against a
// body part's, at a chosen relative velocity.
// How much of its speed a stab keeps with the pointer `r` units from the item: it looks at
// the pointer from a unit behind the scene, so it is soft close beside the item.
float StabShare(float r) { return r / std::sqrt(r * r + 1); }

// A collision as the physics world reports it to the blade: its own collider against a
// body part's, at a chosen relative velocity.
Collision2D Strike(Item* blade, BodyPart* part, Vec2 relativeVelocity) {
  Collision2D c;
  // GetComponent yields the first collider on the object. On the axe that is the head, so a test
  // of the haft has to replace `self` afterwards.
  c.self = blade->GetComponent<Collider2D>();
  c.selfBody = blade->GetComponent<Rigidbody2D>();
  c.other = part->GetComponent<Collider2D>();
  c.otherBody = part->GetComponent<Rigidbody2D>();
  c.otherObject = part->gameObject();
  c.relativeVelocity = relativeVelocity;
  c.contacts.push_back({part->transform()->position().xy(), {1, 0}, 0});
  return c;
}

}  // namespace

// With gravity off the knife keeps its height of 1.2 in flight. The squared speeds are 144 and 1,
// on either side of the knife's threshold of 5.
TEST_F(ItemTest, AKnifeThrownHardAtAPersonOpensAWoundWhereItStrikesAGentleOneDoesNot) {
  struct Case { float speed; bool wounds; };
  for (Case k : {Case{12, true}, Case{1, false}}) {
    Human* h = Spawn(0);
    Seconds(0.5f);  // standing
    Item* knife = Place(&content::MakeKnifeTemplate, {-1.2f, 1.2f});
    Float(knife);
    knife->GetComponent<Rigidbody2D>()->SetVelocity({k.speed, 0});
    Seconds(0.5f);
    EXPECT_EQ(Wounds(h) > 0, k.wounds) << "thrown at " << k.speed << " units a second";
    scene.Destroy(h->gameObject());
    scene.Destroy(knife->gameObject());
    // Destroy is carried out later, so a step passes before the next case puts a new person on the
    // same spot.
    Step();
  }
}

TEST_F(ItemTest, ACutNeedsMoreThanTheThresholdOnTheBladeItselfAgainstAPerson) {
  Human* h = Spawn(0);
  Step();
  BodyPart* chest = Part(h, "Chest");
  // (2, 1) is a squared speed of exactly 5, the knife's threshold.
  struct Case { const char* what; Vec2 velocity; bool onCrate; bool cuts; };
  // The first case gives 4 + 1.0201 = 5.0201, so the comparison must be strictly greater. The
  // crate case has a squared speed of 100 and still must not cut, because what is struck is not a
  // body part.
  for (Case k : {Case{"just over the threshold", {2, 1.01f}, false, true},
                 Case{"exactly at the threshold", {2, 1}, false, false},
                 Case{"fast, against a crate", {10, 0}, true, false}}) {
    // Placed well away from the person at x = 0, so the only strike on the chest is the report
    // handed over below.
    Item* knife = Place(&content::MakeKnifeTemplate, {3, 3});
    Step();
    // Counted anew for each case, since the chest keeps the wound that the first case opened.
    int before = chest->openWoundsCount();
    Collision2D c = Strike(knife, chest, k.velocity);
    GameObject* crate = Crate({6, 3});
    if (k.onCrate) {
      Step();
      c.other = crate->GetComponent<Collider2D>();
      c.otherBody = crate->GetComponent<Rigidbody2D>();
      c.otherObject = crate;
    }
    knife->OnCollisionEnter2D(c);
    EXPECT_EQ(chest->openWoundsCount() - before, k.cuts ? 1 : 0) << k.what;
  }
  // Only the cutting collider cuts: the axe's haft knocks, its head cuts.
  Item* axe = Place(&content::MakeAxeTemplate, {3, 3});
  Step();
  Collision2D haft = Strike(axe, chest, {10, 0});
  // Only `self` changes: the same chest and the same speed go in with the head below, so the
  // collider alone decides between no wound and one.
  haft.self = axe->gameObject()->GetComponents<Collider2D>().at(1);
  int before = chest->openWoundsCount();
  axe->OnCollisionEnter2D(haft);
  EXPECT_EQ(chest->openWoundsCount(), before) << "the haft";
  axe->OnCollisionEnter2D(Strike(axe, chest, {10, 0}));
  EXPECT_EQ(chest->openWoundsCount(), before + 1) << "the head";
}

TEST_F(ItemTest, TakenItDrawsBehindTheHandUnmirroredAndDroppedItGetsItsOrderBack) {
  Human* h = Spawn(0);  // facing right: new people face either way too with the option on
  Step();
  OptionsPanel::RandomFlipOnSpawn = true;
  Item* knife = nullptr;
  // If half are mirrored, twenty plain ones in a row come up about once in a million runs (1 in
  // 2^20).
  for (int i = 0; i < 20 && !knife; ++i) {  // a mirrored one (half of them are)
    Item* k = Place(&content::MakeKnifeTemplate, {2, 3});
    if (k->transform()->localScale().x < 0) knife = k;
  }
  ASSERT_NE(knife, nullptr) << "twenty knives and none mirrored";
  Step();
  auto* group = knife->GetComponent<SortingGroup>();
  int loose = group->sortingOrder;
  EXPECT_EQ(knife->initialSortingOrder(), loose);

  PutInHand(knife, h);
  BodyPart* hand = Part(h, "Front Hand");
  EXPECT_TRUE(knife->IsTaken());
  EXPECT_EQ(knife->creature(), h);
  EXPECT_EQ(knife->bodyPart(), hand);
  // A lower order draws first, so ten below the hand's own order puts the item behind it.
  EXPECT_EQ(group->sortingOrder, hand->GetComponent<SpriteRenderer>()->sortingOrder - 10);
  EXPECT_GT(knife->transform()->localScale().x, 0) << "taking un-mirrors it";

  // PutInHand parents and then takes; letting go here un-parents first and then drops.
  knife->transform()->SetParent(nullptr);
  knife->Drop();
  EXPECT_FALSE(knife->IsTaken());
  EXPECT_EQ(knife->creature(), nullptr);
  EXPECT_EQ(knife->bodyPart(), nullptr);
  EXPECT_EQ(group->sortingOrder, loose);
  EXPECT_GT(knife->transform()->localScale().x, 0) << "and it stays so";

  // A copy of a held item is a free item.
  PutInHand(knife, h);
  // The original is still in the hand at this point, so the copy's free state cannot come from a
  // drop.
  Item* copy = scene.Instantiate(knife->gameObject())->GetComponent<Item>();
  EXPECT_FALSE(copy->IsTaken());
  EXPECT_EQ(copy->creature(), nullptr);
}

TEST_F(ItemTest, RandomFlipMirrorsAboutHalfTheNewItemsAndOnlyWhenSwitchedOn) {
  for (bool on : {false, true}) {
    OptionsPanel::RandomFlipOnSpawn = on;
    int mirrored = 0;
    for (int i = 0; i < 60; ++i) {
      // The x positions run from -5 to 4 and then repeat, six knives to each spot.
      Item* knife = Place(&content::MakeKnifeTemplate, {static_cast<float>(i % 10) - 5, 4});
      EXPECT_FLOAT_EQ(std::fabs(knife->transform()->localScale().x), 1);
      mirrored += knife->transform()->localScale().x < 0;
    }
    if (on) {
      // With even odds 30 of the 60 are expected, with a spread of about 3.9. The accepted range
      // of 16 to 44 therefore reaches more than three and a half spreads each way.
      EXPECT_GT(mirrored, 15);
      EXPECT_LT(mirrored, 45);
    } else {
      EXPECT_EQ(mirrored, 0);
    }
  }
}

TEST_F(ItemTest, AFreeItemStabsItselfTowardThePointerBackFirstThenForward) {
  Item* knife = Place(&content::MakeKnifeTemplate, {0, 3});
  Float(knife);
  PointAt({3, 6});  // up and to the right, 45 degrees
  Step();
  const ItemDef& d = knife->definition();
  knife->Use();
  Step();  // the back-swing comes at the end of the frame
  Vec2 toPointer = (Input::WorldPosition() - knife->transform()->position()).xy();
  const float planar = StabShare(toPointer.Magnitude());
  Vec2 v = Velocity(knife);
  EXPECT_NEAR(knife->transform()->rotation(), 45, 1);
  EXPECT_LT(Vec2::Dot(v, toPointer), 0) << "swung back, away from the pointer";
  EXPECT_NEAR(v.Magnitude(), d._stabStartForce * planar, 0.05f);
  Seconds(d._timeToStab + 0.05f);
  v = Velocity(knife);
  EXPECT_GT(Vec2::Dot(v, toPointer), 0) << "thrust toward it";
  EXPECT_NEAR(v.Magnitude(), (d._stabForce - d._stabStartForce) * planar, 0.3f);
}

TEST_F(ItemTest, AStabIsSoftWithThePointerCloseBesideTheItemAndNearlyFullFarOffWhereverTheCameraStands) {
  // The game's camera sits in the scene's plane; a camera set back from it changes nothing.
  for (float cameraZ : {0.0f, -10.0f}) {
    camera->transform()->SetPosition({0, 0, cameraZ});
    for (float r : {0.3f, 1.0f, 4.0f}) {
      Item* knife = Place(&content::MakeKnifeTemplate, {0, 3});
      Float(knife);
      PointAt({r, 3});
      knife->Use();
      Step();  // the back-swing
      const float at = (Input::WorldPosition() - knife->transform()->position()).xy().Magnitude();
      EXPECT_NEAR(Velocity(knife).Magnitude(), knife->definition()._stabStartForce * StabShare(at), 0.02f)
          << "the pointer " << r << " units away, the camera at depth " << cameraZ;
      scene.Destroy(knife->gameObject());
      Step();
    }
  }
}

TEST_F(ItemTest, ASecondUseBeforeTheThrustCancelsTheFirstThrust) {
  Item* knife = Place(&content::MakeKnifeTemplate, {0, 3});
  Float(knife);
  PointAt({4, 3});
  knife->Use();
  Step();
  knife->Use();  // before the first thrust
  Step();
  const ItemDef& d = knife->definition();
  Seconds(d._timeToStab + 0.05f);
  // Two back-swings made, one thrust: the last one's.
  const float planar = StabShare((Input::WorldPosition() - knife->transform()->position()).xy().Magnitude());
  EXPECT_NEAR(Velocity(knife).x, (d._stabForce - 2 * d._stabStartForce) * planar, 0.3f);
}

TEST_F(ItemTest, UsedInHandItTurnsItsHolderToThePointerButNotWithinThreeQuartersOfAUnit) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  Item* knife = Place(&content::MakeKnifeTemplate, Part(h, "Front Hand")->transform()->position().xy());
  PutInHand(knife, h);
  knife->GetComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic);  // stays put while the pointer moves
  // Read once, and the pointer distances below are all measured from it, which is why the knife
  // must not move.
  float x = knife->transform()->position().x;
  // (The pointer lands on whole screen pixels: a hundredth of a unit either side of 0.75.)
  PointAt({x - 0.74f, 1});
  knife->Use();
  EXPECT_FALSE(h->IsTurnedToLeft) << "within 0.75 to the left it keeps its facing";
  PointAt({x - 0.76f, 1});
  knife->Use();
  EXPECT_TRUE(h->IsTurnedToLeft) << "further left turns the holder round";
  // This case starts from the turned state, so together with the first it shows that the near zone
  // keeps either facing rather than choosing one.
  PointAt({x + 0.74f, 1});
  knife->Use();
  EXPECT_TRUE(h->IsTurnedToLeft) << "and back within 0.75 to the right it stays turned";
}

TEST_F(ItemTest, NothingHappensWhenItsHolderIsBeingDraggedByTheGrabTool) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  BodyPart* chest = Part(h, "Chest");
  Item* knife = Place(&content::MakeKnifeTemplate, Part(h, "Front Hand")->transform()->position().xy());
  PutInHand(knife, h);
  Mouse(ScriptEvent::MouseAction::Down, At(chest));
  Step();
  // Without a real grab the checks below would say nothing about dragging, so the test stops here.
  ASSERT_NE(Grabber::GrabbedObject(), nullptr);
  // Three units to the left is far beyond the 0.75 limit, so a holder that was not being dragged
  // would turn.
  Mouse(ScriptEvent::MouseAction::Move, At(chest) + Vec2{-3, 0});
  Step();
  float angle = knife->transform()->rotation();
  knife->Use();
  Step();
  EXPECT_FALSE(h->IsTurnedToLeft) << "no turn";
  // The dragged body swings the knife a little, so some change of angle is allowed. A stab would
  // aim it at the pointer on the left.
  EXPECT_NEAR(knife->transform()->rotation(), angle, 20) << "no stab";
  // A stab keeps a sequence running until its thrust, so zero means none was even scheduled.
  EXPECT_EQ(scene.runningSequences(), 0u);
}

TEST_F(ItemTest, WithTimeStoppedTheHolderKeepsItsFacingAndTheThrustWaitsForTimeToRun) {
  Human* h = Spawn(0);
  Seconds(0.5f);
  Item* knife = Place(&content::MakeKnifeTemplate, Part(h, "Front Hand")->transform()->position().xy());
  PutInHand(knife, h);
  PointAt({-4, 1});
  Time::SetTimeScale(0);
  Step();
  knife->Use();
  // Frames go on during this second but no scaled time passes, and the wait before the thrust
  // counts scaled time.
  Seconds(1);
  EXPECT_FALSE(h->IsTurnedToLeft);
  EXPECT_EQ(scene.runningSequences(), 1u) << "the thrust is still to come";
  Time::SetTimeScale(1);
  Seconds(knife->definition()._timeToStab + 0.1f);
  EXPECT_EQ(scene.runningSequences(), 0u) << "and came once time ran";
}

TEST_F(ItemTest, TheDumpListsAHeldItemWithItsHolderAndALooseOneAsFree) {
  Human* h = Spawn(0);
  Step();
  Item* held = Place(&content::MakeKnifeTemplate, Part(h, "Front Hand")->transform()->position().xy());
  PutInHand(held, h);
  Place<Weapon>(&content::MakePistolTemplate, {3, 1});
  nlohmann::json items = content::DumpScene(scene)["items"];
  ASSERT_EQ(items.size(), 2u) << items.dump();
  // Entries are told apart by name, so the test does not depend on the order in which the dump
  // lists them.
  for (auto& item : items) {
    bool knife = item["name"] == "Knife";
    EXPECT_EQ(item["taken"], knife) << item.dump();
    // Both branches are wrapped as json because the conditional needs one common type. The loose
    // pistol must have an explicit null as its holder.
    EXPECT_EQ(item["holder"], knife ? nlohmann::json("Person") : nlohmann::json(nullptr)) << item.dump();
  }
}
