// The control panel: take charge of a person, with its strip of live pose previews.
#pragma once

namespace ry {
class GameObject;
}

namespace content {

// The control panel along the top edge (hidden; the toolbar shows it), `left` reference
// pixels from the canvas's left edge, with its marker template.
ry::GameObject* BuildControlPanel(ry::GameObject* canvas, float left);

}  // namespace content
