#include "panels/keyboard_shortcuts.h"

#include "panels/left_panel.h"
#include "platform/input/input_device.h"
#include "platform/ui/ui_system.h"

using namespace ry;

void KeyboardShortcuts::Update() {
  // Ctrl+Q quits as the window's close button does (the options and the window size are
  // saved on the way out), even from inside a text field.
  if ((InputDevice::GetKey("Left Ctrl") || InputDevice::GetKey("Right Ctrl")) && InputDevice::GetKeyDown("Q")) {
    scene().RequestQuit();
    return;
  }
  // Keys typed into a text field are the field's, also the one that ends its editing.
  if (UiSystem* ui = scene().FindService<UiSystem>(); ui && ui->keyboardTaken()) return;
  if (InputDevice::GetKeyDown("Escape"))
    if (LeftPanel* bar = LeftPanel::Instance(); bar && bar->activePanel())
      bar->ShowOrHideOtherPanelAndDisableOutline(bar->activePanel());
  if (InputDevice::GetKeyDown("Space"))
    if (TimePanel* t = _timePanel.get()) t->PauseOrUnpause();
}
