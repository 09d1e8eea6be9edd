// The car on the real physics world: used it drives the way it faces, flipped (and mirrored,
// as the possess panel does) the other way, used again it stops; people ride on its roof.
#include "content/vehicles.h"
#include "creatures/person_fixture.h"
#include "objects/car.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"

using namespace ry;
using ry::testing::PersonTest;

namespace {

// Adds a car template and a silent audio device to the person fixture. Each test works on a copy
// of the template, and driving is judged by how the copy's x position changes over simulated
// seconds.
struct CarTest : PersonTest {
  // Members are built in the order they are declared, so the device exists before the car template
  // with its engine sound is made. The null output lets sources play without sound hardware.
  AudioDevice device{AudioOutput::Null};
  GameObject* carTemplate = content::MakeCarTemplate(scene);

  Car* SpawnCar(float x) {
    GameObject* go = scene.Instantiate(carTemplate, {x, 0.6f, 0}, 0);
    Seconds(1);  // settles on its wheels
    return go->GetComponent<Car>();
  }
  static float X(Car* car) { return car->transform()->position().x; }
  static std::vector<WheelJoint2D*> Wheels(Car* car) {
    std::vector<WheelJoint2D*> out;
    for (auto& w : car->Wheels) out.push_back(w.get());
    return out;
  }
};

}  // namespace

TEST_F(CarTest, AUsedCarDrivesAFlippedOneTheOtherWayAndASecondUseStopsIt) {
  Car* car = SpawnCar(0);
  ASSERT_EQ(car->Wheels.size(), 2u);
  for (WheelJoint2D* w : Wheels(car)) {
    ASSERT_NE(w, nullptr) << "the copy's wheels are its own";
    // A copied car must refer to the copied wheels. If it still held the template's, using it
    // would turn motors that are not on this car.
    EXPECT_EQ(w->gameObject()->transform()->parent(), car->transform());
  }
  EXPECT_TRUE(car->IsUsableWithoutCreature);
  AudioSource* engine = car->EngineSound.get();
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->gameObject(), car->gameObject()) << "the copy's own engine";
  // A generated clip gives the engine something to play, so the test needs no sound file.
  engine->SetClip(AudioClip::FromSamples("engine", 1, AudioDevice::kSampleRate, std::vector<float>(4410, 0.3f)));
  float start = X(car);
  Seconds(1);
  EXPECT_NEAR(X(car), start, 0.05f) << "parked until used";

  car->Use();
  EXPECT_TRUE(car->isDriving());
  Seconds(2);
  EXPECT_TRUE(engine->isPlaying()) << "the engine runs while it drives";
  EXPECT_GT(engine->pitch(), 1.1f) << "revving at speed";
  float drove = X(car) - start;
  EXPECT_LT(drove, -2.0f) << "drives toward -x, the way it faces";

  // The possess panel's flip: mirror the car, then Flip.
  Vec3 s = car->transform()->localScale();
  // Mirroring turns the car's shape and Flip turns its motors; both are needed for it to drive the
  // way it then faces.
  car->transform()->SetLocalScale({-s.x, s.y, s.z});
  car->Flip();
  float turned = X(car);
  // The car is still rolling toward -x when it is flipped, so it has to lose that speed before it
  // gains ground toward +x. This takes longer than the first drive.
  Seconds(3);
  EXPECT_GT(X(car) - turned, 2.0f) << "flipped, it drives toward +x";
  EXPECT_GT(car->transform()->position().y, 0.3f) << "on its wheels, not tipped over";

  car->Use();
  EXPECT_FALSE(car->isDriving());
  // Switching the motors off does not stop the car dead; it is given time to roll out before its
  // resting place is noted.
  Seconds(3);
  EXPECT_FALSE(engine->isPlaying()) << "parked, the engine is off";
  float stopped = X(car);
  Seconds(1);
  EXPECT_NEAR(X(car), stopped, 0.1f) << "a second use stops it";
}

TEST_F(CarTest, UseTogglesEachWheelAndFlipSetsTheDirectionWithoutTouchingTheMotors) {
  // This test reads the motor settings directly, so the car need not settle and no frame is
  // stepped.
  GameObject* go = scene.Instantiate(carTemplate, {0, 0.6f, 0}, 0);
  Car* car = go->GetComponent<Car>();
  std::vector<WheelJoint2D*> w = Wheels(car);
  // One wheel on, one off; one turning backwards in the template.
  w[0]->SetUseMotor(true);
  w[1]->SetMotor({.motorSpeed = -300, .maxMotorTorque = 20});
  // The wheels start in opposite states, so toggling each gives off and on. Code that set both to
  // one common state would fail on one of them.
  car->Use();
  EXPECT_FALSE(w[0]->useMotor());
  EXPECT_TRUE(w[1]->useMotor()) << "each wheel toggles on its own";
  car->Use();
  EXPECT_TRUE(w[0]->useMotor() && !w[1]->useMotor()) << "two uses leave the motors as they were";

  // Inside this test the local type hides the fixture's Step function, so no frame can be stepped
  // by that name below it.
  struct Step {
    bool flipped;
    float speed0, speed1;
  } steps[] = {{true, -content::kCarWheelSpeed, -300}, {false, content::kCarWheelSpeed, 300}};
  for (const Step& st : steps) {
    // Flip sets the sign of the speed from IsFlipped and does not negate it: the wheel at -300
    // stays at -300 on the first flip and becomes 300 on the second. Plain negation would leave
    // the two wheels working against each other.
    car->Flip();
    EXPECT_EQ(car->IsFlipped, st.flipped);
    EXPECT_FLOAT_EQ(w[0]->motor().motorSpeed, st.speed0);
    EXPECT_FLOAT_EQ(w[1]->motor().motorSpeed, st.speed1) << "a backwards wheel keeps its way at the first flip";
    EXPECT_FLOAT_EQ(w[1]->motor().maxMotorTorque, 20) << "torque kept";
    EXPECT_TRUE(w[0]->useMotor() && !w[1]->useMotor()) << "Flip leaves on and off alone";
  }
}

TEST_F(CarTest, APersonOnTheRoofRidesAlong) {
  Car* car = SpawnCar(3);
  Human* rider = Spawn(3, 2.2f);  // feet just above the roof
  Seconds(1);
  car->Use();
  Seconds(2);
  Vec2 hips = rider->hips()->transform()->position().xy();
  Vec2 at = car->transform()->position().xy();
  EXPECT_LT(at.x, 0.5f) << "the car drove off";
  // The rider may sway or slide a little on the roof, so the hips are allowed to be 1.2 from the
  // car's centre, while the car itself has moved at least 2.5.
  EXPECT_NEAR(hips.x, at.x, 1.2f) << "the rider came along";
  EXPECT_GT(hips.y, at.y + 0.5f) << "still on top";
}
