/*
 * Turns an input that the switched-off tools ignore into a message, a press taking precedence over
 * the wheel.
 */
#include "panels/tools_off_hint.h"

#include "interaction/input.h"
#include "panels/left_panel.h"
#include "panels/message_toast.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"

using namespace ry;

void ToolsOffHint::Update() {
  // Starts out huge, so the first hint need not wait.
  _sinceLast += Time::unscaledDeltaTime();
  if (_sinceLast < _quietSeconds || Input::IsInputOverUI()) return;
  // A press with a panel open belongs to the panel (placing, deleting, building).
  LeftPanel* bar = LeftPanel::Instance();
  const bool panelOpen = bar && bar->activePanel();
  const char* hint = nullptr;
  if (!LeftPanel::CameraToolSelected && !LeftPanel::GrabToolSelected && Input::Down() && !panelOpen)
    hint = "The camera and grab tools are both off: turn one on in the toolbar";
  else if (!LeftPanel::CameraToolSelected && !InputDevice::IsMobile() && InputDevice::MouseScrollDelta() != 0)
    hint = "The camera tool is off: turn it on (four arrows) to zoom";
  if (!hint) return;
  // Reset only when a hint is shown; ignored input in the quiet time does not prolong it.
  _sinceLast = 0;
  MessageToast::Show(hint);
}
