// The save panel's interface: a row of slots along the top edge, right of the toolbar, each
// a card with its picture, its date and its Save, Load and Delete buttons, wired to saving
// and loading the sandbox of the catalogue's things.
#pragma once

namespace ry {
class GameObject;
}

namespace content {

struct Catalogue;

// The panel (hidden; the toolbar shows it), `left` reference pixels from the screen's left.
ry::GameObject* BuildSavePanel(ry::GameObject* canvas, const Catalogue& catalogue, float left);

}  // namespace content
