// The game's interface: the toolbar on the left edge and the panels it opens.
#pragma once

namespace ry {
class Scene;
class GameObject;
}  // namespace ry

namespace content {

struct Catalogue;

// The project page the toolbar's link button opens.
constexpr const char* kProjectPage = "https://github.com/ragyard/ragyard";

// Builds the interface canvas with the toolbar, the spawn panel (previews of `catalogue`),
// the options panel, the time panel and the frame counter, and the start-up of the
// options. Returns the canvas.
ry::GameObject* BuildGameUi(ry::Scene& scene, const Catalogue& catalogue);

}  // namespace content
