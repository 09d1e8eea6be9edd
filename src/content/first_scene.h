// The playground: ground, walls and a few crates and balls.
#pragma once

namespace ry {
class Scene;
}

namespace content {

// Scenery sizes, in world units. The ground's top is at y = 0.
constexpr float kGroundHalfWidth = 30.0f;
constexpr float kWallX = 9.5f;  // inner face of each wall
constexpr float kWallHeight = 24.0f;

void BuildFirstScene(ry::Scene& scene);

}  // namespace content
