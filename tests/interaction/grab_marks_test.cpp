// Which grabs mark a person as held, on the real person template: a part still joined to
// the head does; a hand (which clings instead) and a torn-off limb do not.
#include "creatures/person_fixture.h"

using namespace ry;
using ry::testing::PersonTest;
using MA = ScriptEvent::MouseAction;

namespace {
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

TEST_F(PersonTest, GrabMarksThePersonOnlyThroughPartsStillJoinedToTheHeadAndNotByTheHand) {
  // Seen side on, a front part covers its back twin, so a case names the kind of part
  // and grabs the front one's middle; the person of a torn-off arm is hidden but for the arm.
  struct Case {
    const char* kind;
    bool armTornOff;
    bool marks;
  };
  for (Case c : {Case{"Head", false, true}, Case{"Shin", false, true}, Case{"Hand", false, false},
                 Case{"Upper Arm", true, false}, Case{"Forearm", true, false}}) {
    SCOPED_TRACE(std::string(c.kind) + (c.armTornOff ? " of a torn-off arm" : ""));
    Human* h = Spawn(0);
    Seconds(1);
    if (c.armTornOff) {
      Part(h, "Front Upper Arm")->TearOff();
      Seconds(0.5f);
      // The arm lies against its person: the rest is hidden so the pointer finds the arm.
      for (BodyPart* p : h->GetComponentsInChildren<BodyPart>())
        if (!p->DisconnectedFromHead) p->gameObject()->SetActive(false);
    }
    BodyPart* part = Part(h, c.kind);
    if (!part) part = Part(h, std::string("Front ") + c.kind);
    ASSERT_NE(part, nullptr);
    Vec2 middle = part->GetComponent<Rigidbody2D>()->worldCenterOfMass();
    Mouse(MA::Down, middle);
    Step();
    ASSERT_TRUE(Grabber::GrabbedObject());
    const std::string grabbed = Grabber::GrabbedObject()->name();
    ASSERT_TRUE(c.armTornOff ? grabbed == part->name() : EndsWith(grabbed, c.kind)) << grabbed;
    EXPECT_EQ(h->IsGrabbedByTool, c.marks);
    Mouse(MA::Up, middle);
    Step();
    EXPECT_FALSE(h->IsGrabbedByTool) << "the release unmarks";
    scene.Destroy(h->transform()->root()->gameObject());
    Step();
  }
}
