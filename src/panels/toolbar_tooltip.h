// Desktop help for the toolbar: resting the mouse on a button shows a short tooltip beside
// it with the tool's name, and for the camera and grab tools whether they are on. Touch
// screens have no hover, so they show none.
#pragma once
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace ry {
class Button;
class Label;
class RectTransform;
}  // namespace ry

// The words of one button's tooltip; without one a toolbar button is named after its object
// ("Delete Button" says "Delete").
class Tooltip : public ry::Component {
  RY_COMPONENT(Tooltip)
 public:
  std::string text;
};

class ToolbarTooltip : public ry::Component {
  RY_COMPONENT(ToolbarTooltip)
 public:
  ry::Ref<ry::GameObject> _toolbar;    // whose buttons get tooltips
  ry::Ref<ry::RectTransform> _tip;     // the tooltip's pill, a child of the canvas
  ry::Ref<ry::Label> _text;            // its words
  float _delay = 0.35f;                // real seconds of rest before it shows

  // What the tooltip of `button` says.
  static std::string TextOf(const ry::Button& button);
  // The button the tooltip shows for; none while hidden.
  ry::Button* shownFor() const { return shownFor_.get(); }

  void Update() override;

 private:
  ry::Ref<ry::Button> hovered_, shownFor_;
  ry::Ref<ry::Button> answered_;  // pressed since the pointer came onto it
  float rested_ = 0;
};
