// With the camera and grab tools both off, a press on the scene does nothing, and with the
// camera tool off the wheel does not zoom: a message says which tool to turn on, so that it
// is never a mystery (at most once every few seconds).
#pragma once
#include "platform/core/component.h"

class ToolsOffHint : public ry::Component {
  RY_COMPONENT(ToolsOffHint)
 public:
  float _quietSeconds = 4;  // real seconds between two hints

  void Update() override;

 private:
  float _sinceLast = 1e9f;
};
