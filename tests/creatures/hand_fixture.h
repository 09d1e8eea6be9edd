// People with hands and things to hold: a stick-shaped test item (a body tagged "Item"
// with an Item that counts its uses and, optionally, a hold point at its grip end), light
// and heavy crates, and the control panel's give mode played by the test.
#pragma once
#include "creatures/arm.h"
#include "creatures/hand.h"
#include "objects/item.h"
#include "person_fixture.h"

namespace ry::testing {

// An item that counts how often it was used (a firearm fires once per use).
class CountingItem : public Item {
  RY_COMPONENT(CountingItem)
 public:
  int uses = 0;
  void Use() override {
    Item::Use();
    ++uses;
  }
};

struct HoldTest : PersonTest {
  static constexpr float kStickLength = 0.6f;
  const Human* askedToTake = nullptr;  // give mode: this person takes the next item it touches
  int itemsTaken = 0;

  HoldTest() {
    Hand::IsAskedToTakeAnItem = [this](const Human* p) { return p && p == askedToTake; };
    Hand::OnItemTaken = [this] {
      ++itemsTaken;
      askedToTake = nullptr;  // the panel leaves give mode
    };
  }
  ~HoldTest() override {
    Hand::IsAskedToTakeAnItem = nullptr;
    Hand::OnItemTaken = nullptr;
  }

  // A stick lying along x; its hold point (when it has one) sits 0.05 in from its left end.
  CountingItem* Stick(Vec2 at, bool withHoldPoint = true, const char* name = "Stick") {
    GameObject* go = scene.CreateObject(name);
    go->SetTag("Item");
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<Rigidbody2D>()->SetUseAutoMass(true);
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({kStickLength, 0.08f});
    box->SetDensity(0.2f);  // about as heavy as the hand (0.01), as a pistol or knife would be
    auto* item = go->AddComponent<CountingItem>();
    if (withHoldPoint) {
      GameObject* grip = scene.CreateObject("Hold Point", go->transform());
      grip->transform()->SetLocalPosition({-kStickLength / 2 + 0.05f, 0, 0});
      item->HoldPoint = grip;
    }
    return item;
  }
  GameObject* Box(Vec2 at, float mass, Vec2 size = {0.5f, 0.5f}) {
    GameObject* c = Crate(at, size);
    c->GetComponent<Rigidbody2D>()->SetMass(mass);
    return c;
  }

  // Takes the person by the chest with the mouse and lifts it `height` over half a second;
  // returns where the mouse holds it.
  Vec2 LiftByChest(Human* h, float height) {
    Vec2 at = At(Part(h, "Chest")) + Vec2{0, 0.1f};
    Mouse(ScriptEvent::MouseAction::Down, at);
    Step();
    for (int i = 1; i <= 30; ++i) {
      Mouse(ScriptEvent::MouseAction::Move, at + Vec2{0, height * static_cast<float>(i) / 30});
      Step();
    }
    return at + Vec2{0, height};
  }

  static Hand* FrontHand(Human* h) { return Part(h, "Front Hand")->GetComponent<Hand>(); }
  static Hand* BackHand(Human* h) { return Part(h, "Back Hand")->GetComponent<Hand>(); }
  static Arm* FrontArm(Human* h) { return Part(h, "Front Upper Arm")->GetComponent<Arm>(); }
  static Vec2 HoldPointOf(Hand* hand) { return hand->objectHoldPoint()->transform()->position().xy(); }
  static Vec2 GripOf(Item* item) { return item->HoldPoint->transform()->position().xy(); }
  // Puts `go` where the hand is, so that the two begin touching in the next physics step.
  static void MoveOnto(GameObject* go, Hand* hand) {
    Vec3 at = hand->transform()->position();
    go->transform()->SetPosition({at.x, at.y, 0});
  }
  // One frame with a physics step in it (one frame in six has none), so what was put
  // somewhere has begun touching.
  void TouchStep() {
    int64_t steps = scene.physicsStepCount();
    do Step();
    while (scene.physicsStepCount() == steps);
  }
  // Gives `item` to `hand` as a touch at the item's middle would.
  static void Give(Hand* hand, Item* item) { hand->Pickup(item, item->transform()->position()); }
  bool Ignored(GameObject* a, GameObject* b) {
    return PhysicsWorld::Of(scene).GetIgnoreCollision(a->GetComponentInChildren<Collider2D>(),
                                                       b->GetComponentInChildren<Collider2D>());
  }
};

}  // namespace ry::testing
