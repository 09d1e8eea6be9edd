// Canvas: the root of a tree of UI elements. A screen-space canvas covers the screen and
// is drawn over the scene; a world-space canvas is a rectangle in the world (its
// RectTransform's sizeDelta in reference pixels times its Transform's scale gives world
// units, centred on the pivot at the Transform's position), seen through the main camera.
// Canvases draw in increasing sortingOrder, world-space ones below screen-space ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"

namespace ry {

enum class CanvasRenderMode { ScreenSpace, WorldSpace };

class Canvas : public Component {
  RY_COMPONENT(Canvas)

 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
  int sortingOrder = 0;

  // Screen pixels per reference pixel: the scaler's factor on a screen-space canvas
  // (1 without a scaler); on a world-space canvas, as seen by the main camera at the
  // last layout.
  float scaleFactor() const;

  // Every active, enabled canvas in play (any scene), in no particular order: the layout
  // reads this instead of searching the scene every frame.
  static const std::vector<Canvas*>& Live();
  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;

 private:
  friend class UiSystem;
  // Its place in Live(); a copy starts unlisted.
  struct Slot {
    size_t index = SIZE_MAX;
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
  };
  float worldScale_ = 1;  // measured by the layout for world-space canvases
  Slot slot_;
};

}  // namespace ry
