// Shows what the grab tool holds: a small ring where each spring holds its body and a line
// from there to the finger or the mouse pulling it, so a player sees at once whether a
// press took hold of something or moves the view. Drawn over the scene at a constant size
// on screen, whatever the zoom.
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/sprite_renderer.h"

class Grabber;

class GrabIndicator : public ry::Component {
  RY_COMPONENT(GrabIndicator)
 public:
  ry::Ref<Grabber> _grabber;  // the tool whose springs are shown; the one on this object if none
  float _markPixels = 26;     // the ring's size on screen
  float _linePixels = 3;      // the line's width on screen
  ry::Color _color{1, 1, 1, 0.9f};

  // How many springs were shown in the last frame (tests, the dump).
  int shownCount() const { return shown_; }

  void Awake() override;
  void LateUpdate() override;

 private:
  ry::Ref<ry::SpriteRenderer> _marks, _lines;
  int shown_ = 0;
};
