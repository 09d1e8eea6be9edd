// The build tool's content: the plank template it draws, and its panel (a hint only; the
// scene stays free to draw on).
#pragma once

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

// Thickness of a drawn plank, world units.
constexpr float kPlankThickness = 0.2f;

// "Plank": origin at one end, a sliced wooden sprite and two box colliders reaching along +x
// (a disabled solid one, then the trigger used while drawing), a kinematic body, stains, wood
// knocks and the weld-break sound. Drawing sets its length.
ry::GameObject* MakePlankTemplate(ry::Scene& scene);

// "Build Panel" under `canvas` (hidden): its BuildPanel draws `plankTemplate`, and its "Hold
// And Drag To Build Message" hint lets presses through to the scene.
ry::GameObject* BuildBuildPanel(ry::GameObject* canvas, ry::GameObject* plankTemplate);

}  // namespace content
