// The possess panel: what the grab tool picks up hangs still inside a ring of eight buttons
// that follows it; the buttons turn, grow, shrink, copy, freeze, use and mirror it.
#include <functional>

#include "content/catalogue.h"
#include "content/explosives.h"
#include "content/game_ui.h"
#include "content/items.h"
#include "content/manipulate_ui.h"
#include "content/sounds.h"
#include "platform/audio/audio.h"
#include "interaction/deletion.h"
#include "interaction/frames_counter.h"
#include "panels/manipulate_fixture.h"
#include "objects/projectile.h"
#include "panels/possess_panel.h"

using namespace ry;
using ry::testing::CountingUsable;
using ry::testing::ManipulateTest;
using MA = ScriptEvent::MouseAction;

namespace {

// Sets up the panel alone on the fixture's canvas, with no toolbar beside it. Tests open and close
// it through SetActive on `panel`, and `possess` stays valid through that because the object is
// only switched off.
struct PossessPanelTest : ManipulateTest {
  GameObject* panel = nullptr;
  PossessPanel* possess = nullptr;

  PossessPanelTest() {
    panel = content::BuildPossessPanel(canvas, 200);
    possess = panel->GetComponent<PossessPanel>();
    panel->SetActive(true);
    // This step lets the opened panel settle, so a test can read the hint and the ring's state
    // without stepping first.
    Step();
  }

  // Grabs `go` at its centre with the mouse and lets go after `heldFrames`.
  void Possess(GameObject* go, int heldFrames = 2) {
    // The centre is read once, when the button goes down, and the release uses the same point, so
    // the object is held there and not dragged. The default of two held frames plus one after the
    // release makes three frames in all.
    Vec2 at = go->transform()->position().xy();
    Mouse(MA::Down, at);
    Steps(heldFrames);
    Mouse(MA::Up, at);
    Step();
  }
  Vec3 At(const Ref<GameObject>& button) const { return button.get()->transform()->position(); }

  // Every button sits where the sprites' box puts it (but for one being held).
  void ExpectRingAround(GameObject* go, const char* when, const Ref<GameObject>* held = nullptr) {
    // Takes a single sprite renderer, so this check suits only things drawn with one sprite. The
    // bounds are the upright box round the sprite: a unit box turned by 45 degrees measures about
    // 1.41 across, which is why the ring widens as a thing turns.
    Bounds2D b = go->GetComponentInChildren<SpriteRenderer>()->bounds();
    const float o = possess->ButtonsOffset, mx = b.center().x, my = b.center().y;
    // The entries hold references to the panel's own Refs, not copies, so that the held button can
    // be told apart by its address further down.
    struct {
      const char* name;
      const Ref<GameObject>& button;
      Vec2 expected;
    } ring[] = {
        {"left", possess->LeftButton, {b.min.x - o, my}},        {"right", possess->RightButton, {b.max.x + o, my}},
        {"flip", possess->FlipButton, {mx, b.min.y - o}},        {"use", possess->UseButton, {mx, b.max.y + o}},
        {"freeze", possess->FreezeButton, {b.min.x - o, b.max.y + o}},
        {"scale up", possess->ScaleUpButton, {b.max.x + o, b.min.y - o}},
        {"scale down", possess->ScaleDownButton, {b.min.x - o, b.min.y - o}},
        {"copy", possess->CopyButton, {b.max.x + o, b.max.y + o}},
    };
    for (auto& r : ring) {
      // Compares addresses, so a caller must pass the panel's own member, such as
      // &possess->LeftButton. A copy of that Ref would match nothing and the held button would be
      // checked like the rest.
      if (held && &r.button == held) continue;
      Vec3 p = At(r.button);
      EXPECT_NEAR(p.x, r.expected.x, 1e-3) << r.name << " button, " << when;
      EXPECT_NEAR(p.y, r.expected.y, 1e-3) << r.name << " button, " << when;
      EXPECT_FLOAT_EQ(p.z, possess->WorldCanvasZOffset) << r.name;
    }
    // The layout puts the drawn button where its Transform says.
    scene.Service<UiSystem>().Layout();
    // Compares in pixels, where the checks above are in world units: the world position turned
    // into a screen point must agree with the laid-out rectangle to half a pixel. The copy button
    // stands for the whole ring here.
    Vec2 screen = ToScreen(At(possess->CopyButton).xy());
    EXPECT_NEAR(possess->CopyButton.get()->GetComponent<RectTransform>()->screenRect().center().x, screen.x, 0.5f) << when;
  }
};

}  // namespace

TEST_F(PossessPanelTest, TheGrabbedObjectHangsStillInsideTheRingWhichFollowsItAsItMovesAndTurns) {
  GameObject* crate = Box({0, 2.5f});
  EXPECT_TRUE(possess->Message.get()->activeSelf()) << "the hint asks for an object";
  EXPECT_FALSE(possess->WorldCanvas.get()->activeSelf());

  // Held by the grab tool and dragged down: it follows the finger, and the ring follows it.
  Mouse(MA::Down, {0, 2.5f});
  // One frame after the press is enough for the possession to begin, the ring to replace the hint
  // and gravity to be switched off.
  Step();
  EXPECT_EQ(possess->PossessedObject.get(), crate);
  EXPECT_TRUE(possess->WorldCanvas.get()->activeSelf());
  EXPECT_FALSE(possess->Message.get()->activeSelf());
  EXPECT_FALSE(possess->UseButton.get()->activeSelf()) << "a crate has nothing to use";
  EXPECT_EQ(crate->GetComponent<Rigidbody2D>()->gravityScale(), 0);
  // Thirty moves of 0.05 on each axis end at (1.5, 1), the same point where the button is released
  // below, so letting go adds no jump of its own.
  for (int i = 1; i <= 30; ++i) {
    Mouse(MA::Move, {0.05f * i, 2.5f - 0.05f * i});
    Step();
    ExpectRingAround(crate, ("dragged, frame " + std::to_string(i)).c_str());
  }
  Mouse(MA::Up, {1.5f, 1});
  Step();
  // Taken from the crate and not from the pointer, since the dragged body may trail behind the
  // finger. The drift check that follows is measured from here.
  const Vec2 letGo = crate->transform()->position().xy();
  EXPECT_LT(letGo.y, 2.1f) << "it was dragged down";

  // Let go, it stays in the air: no fall, no drift.
  Steps(60);
  EXPECT_NEAR(crate->transform()->position().x, letGo.x, 1e-3);
  EXPECT_NEAR(crate->transform()->position().y, letGo.y, 1e-3);
  EXPECT_EQ(crate->GetComponent<Rigidbody2D>()->velocity(), Vec2(0, 0));

  // Turned by the rotate button: the ring widens round the turned box, frame by frame, but
  // the button held stays under the finger; let go, it takes its place again.
  std::optional<Vec2> left = UiQuery::FindElementCenter("Rotate Left Button", &scene);
  ASSERT_TRUE(left);
  // Read before the press, so the exact comparison in the loop also catches a button that jumps in
  // the very first held frame.
  const Vec3 pressed = At(possess->LeftButton);
  MouseScreen(MA::Down, *left);
  for (int i = 0; i < 20; ++i) {
    Step();
    ExpectRingAround(crate, ("turning, frame " + std::to_string(i)).c_str(), &possess->LeftButton);
    EXPECT_EQ(At(possess->LeftButton), pressed) << "the held button, frame " << i;
  }
  MouseScreen(MA::Up, *left);
  Step();
  EXPECT_GT(crate->GetComponent<Rigidbody2D>()->rotation(), 10);
  // No held button is passed this time, so the left button is checked with the other seven and
  // must be back at the edge of the turned box.
  ExpectRingAround(crate, "let go");
}

TEST_F(PossessPanelTest, RotateAndScaleRunWhileHeldAtTheirRatesAndStopWhenReleased) {
  GameObject* crate = Box({0, 2});
  Possess(crate);
  Hold("Scale Up Button", 30);  // half a second
  // Scale changes by a fixed amount per second, added to the starting scale of 1. Thirty frames
  // are half a second, so a speed of 0.6, for example, would give 1.3.
  const float grown = 1 + possess->ScaleChangeSpeed * 0.5f;
  EXPECT_NEAR(crate->transform()->localScale().x, grown, 0.02f);
  EXPECT_NEAR(crate->transform()->localScale().y, grown, 0.02f);
  Steps(30);
  EXPECT_NEAR(crate->transform()->localScale().x, grown, 0.02f) << "stops when let go";
  EXPECT_NEAR(crate->GetComponent<BoxCollider2D>()->bounds().size().x, grown, 0.2f) << "the collider grows with it";

  Rigidbody2D* rb = crate->GetComponent<Rigidbody2D>();
  // Turns are measured from this angle and not from zero, because holding and growing the crate
  // may already have turned it slightly.
  const float start = rb->rotation();

  Hold("Rotate Left Button", 60);  // one second
  const float turned = rb->rotation() - start;
  // The margin of 6% of a second's turn equals 3.6 frames out of 60, which leaves room for a frame
  // or so lost at the press and the release.
  EXPECT_NEAR(turned, possess->AngleChangeSpeed, possess->AngleChangeSpeed * 0.06f) << "anticlockwise, a second's worth";
  Steps(60);
  EXPECT_NEAR(rb->rotation() - start, turned, 0.5f) << "stops when let go, and holds the angle";
  Hold("Rotate Right Button", 30);
  // A full second to the left and half a second to the right leave half a second's turn to the
  // left, so the expected angle is the first turn less half the speed.
  EXPECT_NEAR(rb->rotation() - start, turned - possess->AngleChangeSpeed * 0.5f, possess->AngleChangeSpeed * 0.06f);

  // While time stands still they do nothing.
  Time::SetTimeScale(0);
  // Read after time has stopped. The size needs no new reading, since only the rotate buttons were
  // used after it was last checked.
  const float angle = rb->rotation();
  Hold("Scale Down Button", 30);
  Hold("Rotate Left Button", 30);
  EXPECT_NEAR(crate->transform()->localScale().x, grown, 0.02f);
  EXPECT_NEAR(rb->rotation(), angle, 1e-3);
}

TEST_F(PossessPanelTest, AHeldScaleStaysWithinTheSmallestAndLargestSizeAndKeepsAMirroredObjectMirrored) {
  GameObject* crate = Box({0, 2});
  // Mirroring is stored as a negative x scale, so growing and shrinking have to work on the size
  // and leave the sign alone.
  crate->transform()->SetLocalScale({-1, 1, 1});  // mirrored
  Possess(crate);
  possess->ScaleChangeSpeed = 3;
  // At 3 a second, 180 frames ask for a change of 9, meant to run into the limit well before the
  // button is released. The limits can then be compared exactly, where the timed test needs a
  // margin.
  Hold("Scale Up Button", 180);
  EXPECT_FLOAT_EQ(crate->transform()->localScale().x, -PossessPanel::kLargestScale);
  EXPECT_FLOAT_EQ(crate->transform()->localScale().y, PossessPanel::kLargestScale);
  Hold("Scale Down Button", 180);
  EXPECT_FLOAT_EQ(crate->transform()->localScale().x, -PossessPanel::kSmallestScale) << "still mirrored";
  EXPECT_FLOAT_EQ(crate->transform()->localScale().y, PossessPanel::kSmallestScale);
  Steps(30);
  EXPECT_NE(crate->GetComponent<Rigidbody2D>()->body(), nullptr) << "a small crate still takes part in the physics";
  // The box is one unit high at scale 1, so the height of its collider should equal the scale
  // itself.
  EXPECT_NEAR(crate->GetComponent<BoxCollider2D>()->bounds().size().y, PossessPanel::kSmallestScale, 0.05f);
}

TEST_F(PossessPanelTest, ACopyIsAnIndependentTwinThatNeverHangsOnTheGrabToolsSpring) {
  GameObject* crate = Box({0, 2});
  crate->SetTag("Item");
  Possess(crate);
  // Copied while a finger still holds the original.
  Mouse(MA::Down, {0, 2});
  Step();
  // The spring must be on the crate at this moment, or the later check that the twin has none
  // would prove nothing.
  ASSERT_NE(crate->GetComponent<TargetJoint2D>(), nullptr);
  AudioDevice device{AudioOutput::Null};
  content::AddAudio(scene);
  // The clip holds 22050 samples at 44100 a second, half a second of sound, so it is still playing
  // when the sounds are counted right after the copy.
  possess->_copySounds = {AudioClip::FromSamples("pop", 1, 44100, std::vector<float>(22050, 0.1f))};
  // Called directly and not through its button, because the pointer is already down on the crate.
  GameObject* twin = possess->Copy();
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(Audio::Instance->soundCount(), 1) << "a copy is heard";
  EXPECT_NE(twin, crate);
  EXPECT_EQ(twin->name(), "Crate");
  EXPECT_EQ(twin->tag(), "Item");
  EXPECT_EQ(twin->transform()->parent(), nullptr) << "at the top of the hierarchy";
  EXPECT_NEAR(twin->transform()->position().x, crate->transform()->position().x, 1e-4) << "on top of the original";
  EXPECT_EQ(twin->GetComponent<Rigidbody2D>()->gravityScale(), 0) << "it floats as the original does";
  // The twin's spring is looked for only after a frame has passed, so a component that is removed
  // at the end of a frame is gone by then.
  Step();
  EXPECT_EQ(twin->GetComponent<TargetJoint2D>(), nullptr) << "the finger holds the original only";

  // Dragging the original away leaves the twin; deleting the original leaves it too.
  for (int i = 1; i <= 20; ++i) {
    // Twenty moves of 0.15 to the left end at x = -3, where the button is released.
    Mouse(MA::Move, {-0.15f * i, 2});
    Step();
  }
  Mouse(MA::Up, {-3, 2});
  Steps(30);
  EXPECT_LT(crate->transform()->position().x, -2);
  // The two start on top of each other, so the physics parts them and the twin may shift a little.
  // A twin tied to the finger would have followed it toward -3.
  EXPECT_GT(twin->transform()->position().x, -1) << "pushed apart, not dragged along";
  // A Ref turns false once its object is destroyed, so it can be tested after the deletion where a
  // plain pointer could not.
  Ref<GameObject> twinRef = twin;
  Deletion::Delete(crate);
  Steps(2);
  EXPECT_TRUE(twinRef) << "the twin outlives the original";
  EXPECT_NE(twin->GetComponent<Rigidbody2D>()->body(), nullptr);
}

TEST_F(PossessPanelTest, FreezeHoldsItsPlaceAndTurnUntilThawedEvenWithThePanelClosed) {
  GameObject* crate = Box({0, 2});
  Possess(crate);
  Label* caption = possess->FreezeButtonText.get();
  EXPECT_EQ(caption->text, "Freeze");
  // Turned before freezing, so that holding the angle is tested with an angle other than zero.
  Hold("Rotate Left Button", 20);
  Click("Freeze Button");
  EXPECT_TRUE(possess->IsFrozen);
  EXPECT_EQ(caption->text, "Thaw");
  const Vec3 at = crate->transform()->position();
  const float angle = crate->transform()->rotation();

  panel->SetActive(false);  // closing the panel lets go of it, but it stays frozen
  // Letting go restores gravity even though the crate is frozen: the two states are separate, and
  // the freeze alone keeps it in the air from here on.
  EXPECT_EQ(crate->GetComponent<Rigidbody2D>()->gravityScale(), 1);
  Box({0, 4}, "Falling Crate");  // something lands on it
  Steps(120);
  EXPECT_NEAR(crate->transform()->position().y, at.y, 1e-3);
  EXPECT_NEAR(crate->transform()->position().x, at.x, 1e-3);
  EXPECT_NEAR(crate->transform()->rotation(), angle, 1e-2);

  // Possessed again it shows "Thaw"; thawed and let go, it falls.
  panel->SetActive(true);
  Possess(crate);
  // The freeze outlived the closed panel, so the panel has to take this flag and its caption from
  // the object when it is possessed again.
  EXPECT_TRUE(possess->IsFrozen);
  EXPECT_EQ(caption->text, "Thaw");
  Steps(180);  // long enough to fall asleep
  Click("Freeze Button");
  EXPECT_EQ(caption->text, "Freeze");
  // The thawed crate hangs without gravity long enough to sleep again. A sleeping body does not
  // start to fall just because its gravity returns, so letting go must wake it as well.
  Steps(180);
  panel->SetActive(false);
  Steps(60);
  EXPECT_LT(crate->transform()->position().y, at.y - 0.5f) << "thawed and let go after a long wait, it falls";

  // Possessed, left hanging until it sleeps, then let go by taking another: it falls too.
  Possess(crate);
  Steps(240);
  // Taking another object lets go of the first without the panel being closed, a second way of
  // release that must also wake a sleeping body.
  Possess(Box({3, 3}, "Other"));
  Steps(60);
  // A unit crate lying flat on the ground at height 0 has its centre at 0.5, so 0.6 leaves a tenth
  // for settling.
  EXPECT_LT(crate->transform()->position().y, 0.6f) << "on the ground";
}

TEST_F(PossessPanelTest, UseRunsTheObjectsUseOncePerPressAndMirrorFlipsIt) {
  GameObject* gun = Box({0, 2}, "Gun", {1, 0.4f});
  auto* usable = gun->AddComponent<CountingUsable>();
  usable->IsUsableWithoutCreature = true;
  Possess(gun);
  ASSERT_TRUE(possess->UseButton.get()->activeSelf()) << "offered for what is usable without a person";
  // Each click spans more than one frame, so a count of three after three clicks shows that a use
  // belongs to the press and is not repeated while the button is down.
  for (int i = 0; i < 3; ++i) Click("Use Button");
  EXPECT_EQ(usable->uses, 3);
  Click("Mirror Button");
  EXPECT_FLOAT_EQ(gun->transform()->localScale().x, -1);
  // The flag on the usable must change together with the sign of the x scale, in both directions.
  EXPECT_TRUE(usable->IsFlipped);
  Click("Mirror Button");
  EXPECT_FLOAT_EQ(gun->transform()->localScale().x, 1);
  EXPECT_FALSE(usable->IsFlipped);

  // Something that needs a person to use it offers no use button; a crate does not mirror.
  GameObject* knife = Box({3, 2}, "Knife", {1, 0.2f});
  // IsUsableWithoutCreature is left at its default here, and that alone separates the knife from
  // the gun above.
  knife->AddComponent<CountingUsable>();
  GameObject* crate = Box({-3, 2});
  Possess(knife);
  EXPECT_FALSE(possess->UseButton.get()->activeSelf());
  Possess(crate);
  Click("Mirror Button");
  EXPECT_FLOAT_EQ(crate->transform()->localScale().x, 1) << "nothing to mirror without a usable";
}

TEST_F(PossessPanelTest, PeopleAreNeverPossessedAndTheLastObjectFallsWhenAnotherIsTaken) {
  Human* person = Spawn(3);
  Steps(30);
  GameObject* a = Box({-2, 3}, "A");
  GameObject* b = Box({0, 3}, "B");
  Possess(a);
  // The press on a person must neither take the person nor drop what is already held, so A stays
  // possessed until B is taken.
  Possess(Part(person, "Chest")->gameObject());
  EXPECT_EQ(possess->PossessedObject.get(), a) << "a person is never possessed";
  Possess(b);
  EXPECT_EQ(possess->PossessedObject.get(), b);
  EXPECT_EQ(a->GetComponent<Rigidbody2D>()->gravityScale(), 1) << "the last one falls again";
  Steps(60);
  EXPECT_LT(a->transform()->position().y, 1);

}

TEST_F(PossessPanelTest, WhenThePossessedThingIsGoneThePossessionEndsAndTheRingGoesWithIt) {
  // Each case ends the object's life by another route, and the same checks follow: the possession
  // must end whoever removed the object.
  struct Case {
    const char* how;
    std::function<void(GameObject*)> end;
  } cases[] = {
      {"blown up by its own use button", [this](GameObject*) { Click("Use Button"); Seconds(1); }},
      {"deleted", [](GameObject* go) { Deletion::Delete(go); }},
      {"cleaned away", [this](GameObject* go) { scene.Destroy(go); }},
  };
  for (const Case& c : cases) {
    GameObject* block = scene.Instantiate(content::MakeExplosiveBlockTemplate(scene), {0, 3, 0}, 0);
    Step();
    Possess(block);
    ASSERT_EQ(possess->PossessedObject.get(), block) << c.how;
    ASSERT_TRUE(possess->WorldCanvas.get()->activeSelf()) << c.how;
    Ref<GameObject> gone = block;
    c.end(block);
    // No frame passes between the end and this call. In the last two cases the block may therefore
    // still exist while marked for removal, and a copy must be refused even then.
    EXPECT_EQ(possess->Copy(), nullptr) << "nothing is copied from what is going, " << c.how;
    Steps(2);
    ASSERT_FALSE(gone) << c.how;
    EXPECT_FALSE(possess->WorldCanvas.get()->activeSelf()) << "no ring of dead buttons left floating, " << c.how;
    EXPECT_EQ(possess->PossessedObject.get(), nullptr) << c.how;
    EXPECT_TRUE(possess->Message.get()->activeSelf()) << "the hint asks for another object, " << c.how;
    // These three are called with nothing possessed and must simply do nothing. In particular they
    // must not bring the ring back.
    possess->FreezeUnfreeze();
    possess->Use();
    possess->IncreaseAngle();
    EXPECT_FALSE(possess->WorldCanvas.get()->activeSelf()) << c.how;

    // The next thing grabbed is possessed as ever.
    GameObject* crate = Box({0, 3});
    Possess(crate);
    EXPECT_EQ(possess->PossessedObject.get(), crate) << c.how;
    EXPECT_TRUE(possess->WorldCanvas.get()->activeSelf()) << c.how;
    // Clears the spot at (0, 3) and ends this possession, so the next case starts with nothing
    // held and no crate in the way of its block.
    scene.Destroy(crate);
    Steps(2);
  }
}

TEST_F(PossessPanelTest, ACopyKeepsTheJointsInsideItButNotThoseThatTieTheOriginalToSomethingElse) {
  // A lamp whose shade hangs on a hinge, and a crate hinged to a post.
  GameObject* lamp = Box({-2, 3}, "Lamp");
  GameObject* shade = scene.CreateObject("Shade", lamp->transform());
  shade->transform()->SetLocalPosition({0, -0.8f, 0});
  shade->AddComponent<Rigidbody2D>();
  shade->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.3f});
  // This joint ties two bodies inside the lamp, so in a copy it must be pointed at the copied
  // lamp's body.
  shade->AddComponent<HingeJoint2D>()->SetConnectedBody(lamp->GetComponent<Rigidbody2D>());
  GameObject* post = Box({2, 3}, "Post");
  GameObject* tied = Box({3, 3}, "Tied");
  // This joint reaches a body outside the copied object. There is no copied post to point it at,
  // so the copy has to lose the joint.
  tied->AddComponent<HingeJoint2D>()->SetConnectedBody(post->GetComponent<Rigidbody2D>());
  Step();

  Possess(lamp);
  GameObject* lampCopy = possess->Copy();
  Possess(tied);
  GameObject* tiedCopy = possess->Copy();
  Step();
  HingeJoint2D* inside = lampCopy->GetComponentInChildren<HingeJoint2D>();
  ASSERT_NE(inside, nullptr) << "the shade still hangs on the copy";
  // Compares the bodies themselves: a joint still pointing at the original lamp would pass the
  // null check above and fail here.
  EXPECT_EQ(inside->connectedBody(), lampCopy->GetComponent<Rigidbody2D>()) << "on the copy, not on the original";
  EXPECT_EQ(tiedCopy->GetComponent<HingeJoint2D>(), nullptr) << "the copy is not tied to the post";
  EXPECT_NE(tied->GetComponent<HingeJoint2D>(), nullptr) << "the original still is";
}

TEST_F(PossessPanelTest, TheRingGoesRoundAllOfAThingsSpritesButNotItsStainsOrEffects) {
  // A step: its left half sits higher than its right half; a stain and a puff of smoke on it.
  GameObject* step = Box({0, 2}, "Step", {1, 0.5f});
  step->GetComponent<SpriteRenderer>()->transform()->SetLocalPosition({0, 0, 0});
  GameObject* high = scene.CreateObject("High Part", step->transform());
  // Relative to the step, the high part covers x -0.9 to -0.3 and y 0.3 to 0.9, while the low part
  // covers x -0.5 to 0.5 and y -0.25 to 0.25. Together they give the edges -0.9, 0.5, -0.25 and
  // 0.9 used below.
  high->transform()->SetLocalPosition({-0.6f, 0.6f, 0});
  auto* art = high->AddComponent<SpriteRenderer>(Sprites::Square());
  art->drawMode = SpriteDrawMode::Sliced;
  art->size = {0.6f, 0.6f};
  GameObject* stain = scene.CreateObject("Stain", step->transform());
  stain->SetTag("Splat");
  // One unit wide and centred at 3, the stain would move the right edge from 0.5 to 3.5 if it
  // counted.
  stain->transform()->SetLocalPosition({3, 0, 0});
  stain->AddComponent<SpriteRenderer>(Sprites::Square());
  auto* smoke = scene.CreateObject("Smoke", step->transform())->AddComponent<SpriteRenderer>(Sprites::Square());
  smoke->useWorldQuads = true;
  // Placed far above the step, so that counting this quad would lift the use button well clear of
  // the expected height.
  smoke->worldQuads.push_back({{0, 6}, {1, 1}});
  step->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Possess(step);

  // The box round the step and its high part: x -0.9..0.5, y 1.75..2.9 (about where it hangs).
  Vec2 at = step->transform()->position().xy();
  const float o = possess->ButtonsOffset;
  EXPECT_NEAR(At(possess->UseButton).y, at.y + 0.9f + o, 0.02f) << "above the high part";
  EXPECT_NEAR(At(possess->FlipButton).y, at.y - 0.25f - o, 0.02f) << "below the low part";
  EXPECT_NEAR(At(possess->LeftButton).x, at.x - 0.9f - o, 0.02f);
  EXPECT_NEAR(At(possess->RightButton).x, at.x + 0.5f + o, 0.02f) << "the stain to the right does not count";
  EXPECT_GT(At(possess->UseButton).y, At(possess->FlipButton).y);
}

TEST_F(PossessPanelTest, ClosingThePanelWhileAButtonIsHeldStopsIt) {
  GameObject* crate = Box({0, 2});
  Possess(crate);
  std::optional<Vec2> up = UiQuery::FindElementCenter("Scale Up Button", &scene);
  ASSERT_TRUE(up);
  MouseScreen(MA::Down, *up);
  Steps(10);
  panel->SetActive(false);  // Esc, mid-press
  Steps(2);
  // The release comes far from the button and after the panel has closed, so the button cannot
  // depend on seeing it to stop.
  MouseScreen(MA::Up, {1200, 100});
  Step();
  panel->SetActive(true);
  Possess(crate);
  // Read only after the panel is open again and the crate possessed, because the ten held frames
  // were free to change the size.
  const float size = crate->transform()->localScale().x;
  Steps(30);
  EXPECT_FLOAT_EQ(crate->transform()->localScale().x, size) << "the button was let go with the panel";
}

TEST_F(PossessPanelTest, APossessedPistolFiresAlongItsBarrelOncePerPressAndMirroredTheOtherWay) {
  // The same direction as -32 degrees, written in the 0 to 360 range that `heading` returns so the
  // two compare directly.
  constexpr float kTurned = 328;  // pointing down and to the right
  GameObject* pistol = scene.Instantiate(content::MakePistolTemplate(scene), {0, 3, 0}, kTurned);
  pistol->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  Possess(pistol, 1);
  ASSERT_EQ(possess->PossessedObject.get(), pistol);
  ASSERT_TRUE(possess->UseButton.get()->activeSelf()) << "a firearm is used without a person";
  auto shots = [this] {
    std::vector<Rigidbody2D*> out;
    for (Projectile* p : scene.FindAll<Projectile>())
      if (!p->gameObject()->isDestroying()) out.push_back(p->GetComponent<Rigidbody2D>());
    return out;
  };
  // atan2 gives angles from -180 to 180. Without the normalising, a shot along the barrel would
  // read -32 and not 328.
  auto heading = [](Rigidbody2D* rb) { return mathf::NormalizeAngle360(std::atan2(rb->velocity().y, rb->velocity().x) * kRad2Deg); };
  // Pressed with the pointer on the button above it: it keeps pointing where it did, and
  // every shot goes along the barrel, however often it is pressed.
  for (int press = 1; press <= 3; ++press) {
    const size_t before = shots().size();
    Click("Use Button");
    Steps(2);
    std::vector<Rigidbody2D*> now = shots();
    // Compares with the count before the press, so earlier shots still in flight do not matter.
    ASSERT_EQ(now.size(), before + 1) << "one press, one shot: press " << press;
    EXPECT_NEAR(heading(now.back()), kTurned, 2) << "along the barrel, press " << press;
    EXPECT_NEAR(pistol->transform()->rotation(), kTurned, 1) << "not turned toward the button, press " << press;
    Steps(30);  // past the fire rate
  }

  Click("Mirror Button");
  EXPECT_LT(pistol->transform()->localScale().x, 0);
  // Waits out the fire rate again, counted from the last shot, or the press below might not fire.
  Steps(30);
  Click("Use Button");
  Steps(2);
  std::vector<Rigidbody2D*> now = shots();
  ASSERT_FALSE(now.empty());
  // 328 - 180 = 148 degrees, up and to the left. The transform keeps its turn of 328, as the check
  // below shows, because mirroring changes the scale only.
  EXPECT_NEAR(heading(now.back()), kTurned - 180, 2) << "mirrored, it fires the other way";
  EXPECT_NEAR(pistol->transform()->rotation(), kTurned, 1);
}

namespace {

// The possess panel in the game's own interface, beside the toolbar.
struct PossessInTheGameTest : ManipulateTest {
  content::Catalogue catalogue;
  PossessPanel* possess = nullptr;

  PossessInTheGameTest() {
    // The entry must exist before the interface is built from the catalogue. Its name is also the
    // key by which the rifle's template is fetched later.
    content::AddCatalogueEntry(catalogue, "Rifle", content::MakeRifleTemplate(scene), "rifle");
    content::BuildGameUi(scene, catalogue);
    Step();
    // The panel is opened as a player would open it, from the toolbar, before it is looked up. The
    // lookup takes the first one found, so there must be at least one.
    Click("Possess Button");
    possess = scene.FindAll<PossessPanel>().front();
  }
  UiRect ScreenRect(GameObject* go) const { return go->GetComponent<RectTransform>()->screenRect(); }

  // Every button of the ring is whole on screen, clear of the toolbar and of the others, and
  // a press at its centre lands on it.
  void ExpectRingPressable(const std::string& when) {
    UiSystem& ui = scene.Service<UiSystem>();
    // Positions changed during the last frame reach the rectangles only through a layout, so it
    // runs before any of them is read.
    ui.Layout();
    const UiRect toolbar = ScreenRect(scene.Find("Left Panel"));
    const Ref<GameObject>* ring[] = {&possess->UseButton,     &possess->FlipButton,      &possess->LeftButton,
                                     &possess->RightButton,   &possess->ScaleUpButton,   &possess->ScaleDownButton,
                                     &possess->CopyButton,    &possess->FreezeButton};
    std::vector<std::pair<std::string, UiRect>> shown;
    for (const Ref<GameObject>* b : ring)
      if (b->get()->activeInHierarchy()) shown.emplace_back(b->get()->name(), ScreenRect(b->get()));
    // The caption must stay on screen and clear of the toolbar like the buttons. It belongs to the
    // freeze button, though, so it is left out of the press and overlap checks.
    shown.emplace_back("Freeze caption", ScreenRect(possess->FreezeButtonText.get()->gameObject()));
    for (const auto& [name, r] : shown) {
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.right() <= 1280 && r.bottom() <= 720)
          << name << " leaves the screen " << when << ": " << r.x << ", " << r.y;
      EXPECT_TRUE(r.Intersect(toolbar).empty()) << name << " goes under the toolbar " << when;
      if (name == "Freeze caption") continue;
      // The raycast must return the button itself, so anything lying over its centre fails here.
      // The expected object is found by name, which needs the button names to be unique in the
      // scene.
      EXPECT_EQ(ui.Raycast(r.center()), scene.Find(name)) << name << " cannot be pressed " << when;
      for (const auto& [other, o] : shown)
        if (other != name && other != "Freeze caption") {
          EXPECT_TRUE(r.Intersect(o).empty()) << name << " over " << other << " " << when;
        }
    }
  }
};

}  // namespace

TEST_F(PossessInTheGameTest, ARifleGrowingAtTheLeftEdgeKeepsItsRingBesideTheToolbarAndTheHeldButtonUnderTheFinger) {
  // Its ring just clear of the toolbar: growing would push the left column under it.
  GameObject* rifle = scene.Instantiate(catalogue.Template("Rifle"), {-5.6f, 1, 0}, 0);
  rifle->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  Mouse(MA::Down, {-5.6f, 1});
  Step();
  Mouse(MA::Up, {-5.6f, 1});
  Step();
  ASSERT_EQ(possess->PossessedObject.get(), rifle);
  ExpectRingPressable("when possessed");

  std::optional<Vec2> grow = UiQuery::FindElementCenter("Scale Up Button", &scene);
  ASSERT_TRUE(grow);
  // The pointer stays at this one point for the whole growth, so any shift that takes the button
  // off it shows up in the raycast of that frame.
  MouseScreen(MA::Down, *grow);
  for (int i = 1; i <= 90; ++i) {
    Step();
    ExpectRingPressable("growing, frame " + std::to_string(i));
    EXPECT_EQ(scene.Service<UiSystem>().Raycast(*grow), possess->ScaleUpButton.get()) << "it left the finger, frame " << i;
    // Stops at the first bad frame, as the following ones would most likely repeat the same
    // failures.
    if (HasFailure()) break;
  }
  MouseScreen(MA::Up, *grow);
  Steps(2);
  EXPECT_GT(rifle->transform()->localScale().x, 2) << "it grew";
  ExpectRingPressable("grown");
  // Let go, the button goes back to its corner of the grown rifle.
  Bounds2D b = rifle->GetComponentInChildren<SpriteRenderer>()->bounds();
  // This is the corner ExpectRingAround gives the scale up button: right edge plus the offset,
  // bottom edge minus the offset. There is room for it at this end of the rifle, so nothing needs
  // to hold it back.
  EXPECT_NEAR(possess->ScaleUpButton.get()->transform()->position().x, b.max.x + possess->ButtonsOffset, 1e-3);
  EXPECT_NEAR(possess->ScaleUpButton.get()->transform()->position().y, b.min.y - possess->ButtonsOffset, 1e-3);
}

TEST_F(PossessInTheGameTest, TheRingStaysWholeOnScreenWhereverTheViewLeavesItsThing) {
  GameObject* crate = Box({0, 1});
  // Without gravity the crate stays at (0, 1), so in each case its place on screen depends only on
  // the camera.
  crate->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Step();
  Mouse(MA::Down, {0, 1});
  Step();
  Mouse(MA::Up, {0, 1});
  Step();
  ASSERT_EQ(possess->PossessedObject.get(), crate);
  // The view moved so that the crate sits (screen 1280 x 720, 72 pixels a unit) ...
  struct Case {
    const char* where;
    Vec2 camera;
  } cases[] = {
      {"under the toolbar", {8.2f, 1}},     {"in the top-left corner", {7.2f, -3.8f}},
      {"at the top edge", {0, -3.9f}},      {"in the bottom-right corner", {-8.5f, 5.6f}},
      {"beyond the right edge", {-11, 1}},  {"below the screen", {0, 8}},
  };
  for (const Case& c : cases) {
    // The crate moves on screen opposite to the camera. With the camera at x 8.2 it is drawn at
    // 640 - 8.2 * 72, about 50 pixels from the left edge; at x -11 it is at 1432, past the right
    // edge at 1280. The camera's own depth is kept.
    camera->transform()->SetPosition({c.camera.x, c.camera.y, camera->transform()->position().z});
    // Gives the ring time to follow the moved view before its place on screen is checked.
    Steps(2);
    ExpectRingPressable(c.where);
  }
}
