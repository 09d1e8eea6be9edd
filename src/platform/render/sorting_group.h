// Makes its object and everything below it sort as one unit at `sortingOrder` among the
// renderers and groups around it; inside, children sort by their own orders. Groups nest.
// A sprite mask inside a group affects only that group's own renderers.
#pragma once
#include "platform/core/component.h"
#include "platform/render/registry.h"

namespace ry {

class SortingGroup : public Component {
  RY_COMPONENT(SortingGroup)

 public:
  int sortingOrder = 0;
  // Sorts among the top-level renderers and groups instead of inside the groups above it,
  // while its masks still reach only its own renderers. A person's body parts are nested
  // (arms hang below the chest) but must draw in their own order: far arm behind the hips.
  bool sortOutsideParentGroups = false;

  SortingGroup() = default;
  explicit SortingGroup(int order) : sortingOrder(order) {}

  // The nearest active, enabled group on this object or above it, or null.
  static SortingGroup* Enclosing(const GameObject* go);
  // How many groups are live (the renderer skips the group walk when there are none).
  static size_t LiveCount();
  // Every active, enabled group in play (any scene), in no particular order.
  static const std::vector<SortingGroup*>& Live();

  void OnEnable() override;
  void OnDisable() override;
  ~SortingGroup() override;
  uint64_t serial() const { return serial_.value; }

 private:
  render_detail::Serial serial_;
  render_detail::Slot slot_;
};

}  // namespace ry
