// Templates of the items a person can hold: blades (knife, sword, axe) and firearms
// (pistol, rifle, shotgun), each with its art, hold point, colliders and sounds; each
// firearm with its projectile, muzzle flash, smoke and spent shell.
//
// Sizes in world units (a person stands about 1.8 tall); items point along +x.
#pragma once

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

// A kitchen knife, 0.58 long: light, cuts at the ordinary threshold.
ry::GameObject* MakeKnifeTemplate(ry::Scene& scene);
// A sword, 1.18 long.
ry::GameObject* MakeSwordTemplate(ry::Scene& scene);
// A heavy axe, 0.9 long: its head is the cutting collider, and it cuts at a lower speed.
ry::GameObject* MakeAxeTemplate(ry::Scene& scene);
// A pistol, 0.48 long: a bullet every 0.35 s.
ry::GameObject* MakePistolTemplate(ry::Scene& scene);
// A rifle, 1.18 long: faster bullets every 0.15 s.
ry::GameObject* MakeRifleTemplate(ry::Scene& scene);
// A shotgun, 1.1 long: six pellets in a 14 degree spread every 0.9 s.
ry::GameObject* MakeShotgunTemplate(ry::Scene& scene);

}  // namespace content
