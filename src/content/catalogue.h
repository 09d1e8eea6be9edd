// The catalogue of spawnable things: templates built by code and kept out of play, each
// with the name its copies carry and the sprite its preview button shows. The spawn
// panel lists the entries in order; the first scene places its crates and balls from them.
#pragma once
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace ry {
class GameObject;
class Scene;
}  // namespace ry

namespace content {

struct CatalogueEntry {
  std::string name;                // display name, also the template's (and every copy's) name
  ry::Ref<ry::GameObject> tmpl;    // the template, out of play
  std::string previewSprite;       // drawn on the entry's preview button
  bool inSpawnPanel = true;        // false for a tool's own template (the build tool's plank)
};

struct Catalogue {
  std::vector<CatalogueEntry> entries;

  // The template of the entry with that name, or none.
  ry::GameObject* Template(const std::string& name) const;
};

// Appends an entry (a null template is skipped).
void AddCatalogueEntry(Catalogue& catalogue, std::string name, ry::GameObject* tmpl, std::string previewSprite,
                       bool inSpawnPanel = true);

// --- object templates, one world unit across unless stated; copies may be scaled
// A wooden crate: 1 x 1, 4 kg per square unit.
ry::GameObject* MakeCrateTemplate(ry::Scene& scene);
// A bouncy ball of radius 0.4.
ry::GameObject* MakeBallTemplate(ry::Scene& scene);
// An upright barrel, 1.2 tall, as wide as its sprite's proportions make it.
ry::GameObject* MakeBarrelTemplate(ry::Scene& scene);

// Creates every template in `scene` and lists them: people first, then objects.
Catalogue BuildCatalogue(ry::Scene& scene);

}  // namespace content
