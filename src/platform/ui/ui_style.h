// The look of the game's interface in one place: colours, corner radii and control sizes.
// Sizes are in reference pixels (scaled with the canvas like everything else).
#pragma once
#include "platform/core/math.h"

namespace ry {

struct UiStyle {
  // --- panels: rounded, dark and translucent, with a soft shadow
  Color panel{0.07f, 0.08f, 0.11f, 0.82f};
  Color panelEdge{1.0f, 1.0f, 1.0f, 0.07f};
  Color shadow{0.0f, 0.0f, 0.0f, 0.35f};
  float panelRadius = 22;
  float shadowSize = 10;

  // --- buttons: big faces that darken and sink while pressed
  Color button{0.22f, 0.27f, 0.36f, 0.96f};
  float buttonRadius = 16;
  float hoverTint = 1.3f;     // colour multiplier while the mouse is over it
  Color hoverRing{1.0f, 1.0f, 1.0f, 0.6f};  // drawn round a face while the mouse is over it
  float pressedTint = 0.6f;   // colour multiplier while held
  float pressedSink = 3;      // how far the face moves down while held
  float disabledAlpha = 0.45f;

  // --- toggles, sliders: an accent colour reads as "on"
  Color accent{0.27f, 0.78f, 0.47f, 1.0f};
  Color track{0.30f, 0.32f, 0.38f, 1.0f};
  Color knob{0.97f, 0.97f, 0.99f, 1.0f};
  float switchHeight = 46;     // the toggle's switch; its width is 1.8 times this
  float sliderTrackHeight = 14;
  float sliderKnobRadius = 26;

  // --- text: white, bold, with a soft shadow
  Color text{1.0f, 1.0f, 1.0f, 1.0f};
  Color textShadow{0.0f, 0.0f, 0.0f, 0.6f};
  float textShadowOffset = 2;
  float fontSize = 34;

  // --- text fields
  Color field{0.0f, 0.0f, 0.0f, 0.45f};
  Color fieldFocused{0.0f, 0.0f, 0.0f, 0.65f};
  Color placeholder{1.0f, 1.0f, 1.0f, 0.45f};
  float fieldRadius = 12;
  float fieldPadding = 14;

  // How far a finger may travel in a scroll view before the press becomes a scroll
  // (screen pixels).
  float dragThreshold = 12;
  // Reference pixels scrolled per wheel step.
  float wheelStep = 60;

  // The style every UI element draws with.
  static UiStyle& Current() {
    static UiStyle style;
    return style;
  }
};

inline Color Tinted(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace ry
