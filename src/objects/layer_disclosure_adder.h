// Template preparation for creatures: puts the hidden bruise, meat and bone layers over
// every body part's skin and hands each part's wound layer its mask template.
#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class LayerDisclosureAdder : public ry::Component {
  RY_COMPONENT(LayerDisclosureAdder)
 public:
  std::vector<ry::Color> Colors{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};  // bruise, meat, bone tints
  ry::Ref<ry::GameObject> DiscloseMaskTemplate;

  // Builds the layers into the hierarchy below this object (inactive parts included).
  // For templates; not called while the game runs.
  void AddLayers();
};
