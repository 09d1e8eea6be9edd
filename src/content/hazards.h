// Blades that stick and hazards that sever, break and crush: the spear, the throwing knife,
// the circular saw on its stand, the hand saw, the sledgehammer, the weight and the
// hydraulic press, and the crushing of a person's body parts.
#pragma once

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

struct EffectTemplates;

// A spear, 1.8 long, pointing +x: thrown point first fast enough it sticks in a person.
ry::GameObject* MakeSpearTemplate(ry::Scene& scene);
// A small throwing knife, 0.45 long, that sticks as the spear does but not as deep.
ry::GameObject* MakeThrowingKnifeTemplate(ry::Scene& scene);
// A circular saw blade spinning on a motor on a heavy stand; its teeth tear off limbs.
ry::GameObject* MakeCircularSawTemplate(ry::Scene& scene);
// A hand saw, to hold or fling: it tears off what it enters fast enough.
ry::GameObject* MakeSawTemplate(ry::Scene& scene);
// A sledgehammer whose head breaks the bones it strikes fast enough.
ry::GameObject* MakeSledgehammerTemplate(ry::Scene& scene);
// A one-tonne weight (in the game's scale: 250) that crushes what it stays pressed into.
ry::GameObject* MakeWeightTemplate(ry::Scene& scene);
// A hydraulic press: a frame whose ram slides down and up again in a slow cycle.
ry::GameObject* MakeHydraulicPressTemplate(ry::Scene& scene);

// Every body part of a person template bursts when crushed, leaving `fx`'s gore and blood.
void AddPressureDestroyers(ry::GameObject* personTemplate, const EffectTemplates& fx);

}  // namespace content
