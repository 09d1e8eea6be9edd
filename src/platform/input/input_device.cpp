/*
 * Keeps one shared input state, replaced whole at each sample, with the mobile flag held beside it
 * and copied into each new state.
 */
#include "platform/input/input_device.h"

#include <utility>

namespace ry {

void InputDevice::Sample(InputBackend& backend) {
  InputState next = current_.NextFrame();
  next.isMobile = mobile_;
  backend.Sample(next);
  // Runs after the backend, so the first touch overrides its mouse position; with no touches that
  // position stands.
  if (mobile_ && !next.touches.empty()) next.mousePosition = next.touches.front().position;
  current_ = std::move(next);
}

Touch InputDevice::GetTouch(int i) {
  if (i < 0 || i >= TouchCount()) return Touch{};
  return current_.touches[static_cast<size_t>(i)];
}

void InputDevice::SetWindowSize(int width, int height) {
  current_.windowWidth = width;
  current_.windowHeight = height;
}

void InputDevice::SetMobile(bool mobile) {
  mobile_ = mobile;
  current_.isMobile = mobile;
}

void InputDevice::Reset() {
  current_ = InputState{};
  mobile_ = kPlatformIsMobile;
  current_.isMobile = mobile_;
}

}  // namespace ry
