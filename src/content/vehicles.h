// Vehicles: the car.
#pragma once

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

// The car's wheel motors, for its template and tests.
constexpr float kCarWheelSpeed = 600;   // degrees per second: about 3 world units a second
constexpr float kCarWheelTorque = 40;   // per wheel: a gentle start, so riders stay on
// The car's art facing the way the car does (made by MakeCarTemplate): its look and its preview.
constexpr const char* kCarBodyFacingLeft = "car_body_left";

// "Car": a sedan 2.5 long facing -x (the way it drives unflipped), a body with a flat roof,
// bonnet and boot to carry people, and two children "Back Wheel" and "Front Wheel" on
// sprung wheel joints whose motors start off. Its Car is usable without a person.
ry::GameObject* MakeCarTemplate(ry::Scene& scene);

}  // namespace content
