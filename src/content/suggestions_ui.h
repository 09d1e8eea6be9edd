// The suggestion box's interface: its panel (list, search, pages, the form for a new idea,
// the error panel) and the once-per-run warning that the device has no network.
#pragma once

namespace ry {
class GameObject;
}

namespace content {

struct SuggestionBoxUi {
  ry::GameObject* panel = nullptr;    // hidden; the toolbar's suggest button shows it
  ry::GameObject* warning = nullptr;  // hidden; the connection checker shows it
};

// Builds both under the interface canvas; `clearLeft` keeps the toolbar's edge free.
SuggestionBoxUi BuildSuggestionBoxUi(ry::GameObject* canvas, float clearLeft);

}  // namespace content
