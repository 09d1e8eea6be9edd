// The panels that handle things directly: the delete panel (a tap or a rectangle deletes)
// and the possess panel with its ring of eight buttons in the world.
#pragma once

namespace ry {
class GameObject;
}

namespace content {

// The delete panel along the top edge (hidden; the toolbar shows it), with its mode button,
// hints and the selection rectangle's template.
ry::GameObject* BuildDeletePanel(ry::GameObject* canvas, float left);
// The possess panel's hint (hidden; the toolbar shows it) and the world-space canvas of its
// ring of buttons, a scene object of its own.
ry::GameObject* BuildPossessPanel(ry::GameObject* canvas, float left);

}  // namespace content
