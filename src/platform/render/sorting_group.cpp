/*
 * Keeps one list of the enabled sorting groups and finds the group an object sorts in. OnDisable,
 * which the destructor also calls, takes a group off the list.
 */
#include "platform/render/sorting_group.h"

#include "platform/core/game_object.h"

namespace ry {

namespace {
render_detail::Registry<SortingGroup>& Groups() {
  static render_detail::Registry<SortingGroup> reg;
  return reg;
}
}  // namespace

void SortingGroup::OnEnable() { Groups().Add(this, slot_); }
void SortingGroup::OnDisable() {
  Groups().Remove(slot_, [](SortingGroup* g) -> render_detail::Slot& { return g->slot_; });
}
SortingGroup::~SortingGroup() { OnDisable(); }
size_t SortingGroup::LiveCount() { return Groups().items().size(); }
const std::vector<SortingGroup*>& SortingGroup::Live() { return Groups().items(); }

SortingGroup* SortingGroup::Enclosing(const GameObject* go) {
  // The walk starts at go itself, so a group there wins over one on a parent.
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (auto* g = dynamic_cast<SortingGroup*>(c.get()); g && g->isActiveAndEnabled()) return g;
  return nullptr;
}

}  // namespace ry
