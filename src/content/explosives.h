// Templates of the things that go bang: a hand grenade and a block of explosive, each with
// its art, sounds, the spark of its burning fuse, its blast, and the blast's flash, fire,
// sparks, smoke and flying debris.
//
// Sizes in world units (a person stands about 1.8 tall).
#pragma once

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

// A hand grenade, 0.24 tall: used, the pin comes out and it goes off 3 s later (held, the
// person throws it); a blast of radius 3.5 that throws shrapnel.
ry::GameObject* MakeGrenadeTemplate(ry::Scene& scene);
// A block of explosive with a detonator, 0.5 long: used, it beeps and goes off a moment
// later; it also goes off when hit hard (a bullet, a hammer, a fall from high up). A blast of
// radius 5.
ry::GameObject* MakeExplosiveBlockTemplate(ry::Scene& scene);

}  // namespace content
