#include "content/vehicles.h"

#include <cstdint>
#include <vector>

#include "content/effects.h"
#include "content/sounds.h"
#include "objects/car.h"
#include "platform/audio/audio.h"
#include "content/template_parts.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

// Measured on the art (which faces +x) and mirrored: the car faces -x, its bonnet on the left.
constexpr float kWheelX = 0.75f, kWheelY = -0.22f, kWheelRadius = 0.29f;
constexpr Vec2 kBodySize{2.54f, 0.92f};

// The car's art turned to face -x (the art faces +x), registered as kCarBodyFacingLeft; none
// without the art.
const Sprite* CarBodyFacingLeft() {
  if (const Sprite* s = Sprites::Get(kCarBodyFacingLeft)) return s;
  const Sprite* art = Sprites::Get("car_body");
  if (!art) return nullptr;
  const int w = art->width(), h = art->height();
  std::vector<uint8_t> px(art->pixels().size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c)
        px[static_cast<size_t>((y * w + x) * 4 + c)] = art->pixels()[static_cast<size_t>((y * w + (w - 1 - x)) * 4 + c)];
  return Sprites::FromPixels(kCarBodyFacingLeft, px.data(), w, h, art->pixelsPerUnit(),
                             {1 - art->pivot().x, art->pivot().y});
}

// The lower body (bumper to bumper, sill to waistline) and the cabin up to the flat roof.
void AddBody(GameObject* car) {
  auto* rb = car->AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  rb->SetAngularDrag(0.5f);
  auto* lower = car->AddComponent<BoxCollider2D>();
  lower->SetSize({2.5f, 0.5f});
  lower->SetOffset({0, -0.03f});
  lower->SetDensity(8);
  lower->SetFriction(0.8f);
  auto* cabin = car->AddComponent<PolygonCollider2D>();
  cabin->SetPoints({{-0.55f, 0.22f}, {0.8f, 0.22f}, {0.67f, 0.54f}, {-0.23f, 0.54f}});
  cabin->SetDensity(2);
  cabin->SetFriction(0.8f);
  CarBodyFacingLeft();
  StretchedLook(car, kCarBodyFacingLeft, kBodySize, {0.86f, 0.3f, 0.25f, 1}, 0);
}

// A wheel on a sprung joint to the body, its motor set but off.
WheelJoint2D* AddWheel(GameObject* car, const char* name, float x) {
  GameObject* go = car->scene().CreateObject(name, car->transform());
  go->transform()->SetLocalPosition({x, kWheelY, 0});
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  auto* tyre = go->AddComponent<CircleCollider2D>();
  tyre->SetRadius(kWheelRadius);
  tyre->SetDensity(4);
  tyre->SetFriction(1.2f);
  StretchedLook(go, "car_wheel", {kWheelRadius * 2, kWheelRadius * 2}, {0.15f, 0.15f, 0.17f, 1}, 1);
  auto* joint = go->AddComponent<WheelJoint2D>();
  joint->SetConnectedBody(car->GetComponent<Rigidbody2D>());
  joint->SetSuspension({.dampingRatio = 0.7f, .frequency = 5, .angle = 90});
  joint->SetMotor({.motorSpeed = kCarWheelSpeed, .maxMotorTorque = kCarWheelTorque});
  joint->SetUseMotor(false);
  return joint;
}

void AddEngine(GameObject* car, Car* drive) {
  auto* engine = car->AddComponent<AudioSource>();
  engine->SetClip(AudioClips::Get("engine_loop"));
  engine->SetLoop(true);
  engine->SetVolume(0.45f);
  engine->SetPriority(64);
  engine->SetSpatialBlend(1);
  engine->SetOutputAudioMixerGroup(&AudioMixerGroup::Sounds());
  drive->EngineSound = engine;
}

}  // namespace

GameObject* MakeCarTemplate(Scene& scene) {
  GameObject* car = scene.CreateTemplate("Car");
  AddBody(car);
  auto* drive = car->AddComponent<Car>();
  drive->IsUsableWithoutCreature = true;
  drive->Wheels.emplace_back(AddWheel(car, "Back Wheel", kWheelX));
  drive->Wheels.emplace_back(AddWheel(car, "Front Wheel", -kWheelX));
  AddEngine(car, drive);
  AddSplatter(car, 0);
  AddImpactSounds(car, ImpactSound::Metal);
  return car;
}

}  // namespace content
