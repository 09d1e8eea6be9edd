/*
 * Turns the pointer, the wheel and a pinch into pans and zooms of the view while the camera tool
 * is selected. Update runs in a fixed order: pan bounds, tool gate, zoom, start of a drag, move,
 * end of the drag. A drag remembers the screen point and camera position it began with, and each
 * frame works out the whole move from that pair instead of adding up small steps. Results go
 * through the follow service when there is one, and otherwise straight to the transform or the
 * scene camera.
 */
#include "interaction/camera.h"

#include <algorithm>
#include <cmath>

#include "interaction/grabber.h"
#include "interaction/input.h"
#include "panels/build_panel.h"
#include "panels/delete_panel.h"
#include "panels/left_panel.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/render/ortho_camera.h"

using namespace ry;

void Camera::Awake() { _storedSceneCamera = OrthoCamera::Main(); }

Vec3 Camera::PointerScreenPosition() const {
  if (InputDevice::IsMobile()) {
    Touch t = Input::GetAvailableTouch();
    return {t.position.x, t.position.y, 0};
  }
  Vec2 m = InputDevice::MousePosition();
  return {m.x, m.y, 0};
}

void Camera::Update() {
  // Handed over before the gate, so the bounds reach the follow service even while another tool is
  // in use.
  if (CameraFollow* follow = CameraFollow::Instance()) follow->SetBounds({_panAreaMin, _panAreaMax});
  // With the grab tool selected too, a press that holds a body must not also move the view. A
  // closed gate drops the drag, so panning resumes only with a new press.
  bool gate = LeftPanel::CameraToolSelected && !DeletePanel::IsUsingSelector && !BuildPanel::IsBuilding &&
              !(LeftPanel::GrabToolSelected && Grabber::HasGrabbedSomething());
  if (!gate) {
    _isBeingDragged = false;
    return;
  }
  const bool mobile = InputDevice::IsMobile();
  if (!Input::IsInputOverUI()) {
    if (!mobile) {
      Vec2 m = InputDevice::MousePosition();
      bool inside = m.x >= 0 && m.y >= 0 && m.x <= static_cast<float>(Screen::width()) &&
                    m.y <= static_cast<float>(Screen::height());
      // A scroll delta of 1 gives an axis of 0.5 and a step of -0.5; without a follow service a
      // half-height of 5 becomes 4.5, a closer view.
      float axis = InputDevice::MouseScrollDelta() * kScrollWheelPerNotch;
      if (inside && axis != 0) Zoom(-axis);
    } else if (InputDevice::TouchCount() == 2) {
      Touch t0 = InputDevice::GetTouch(0), t1 = InputDevice::GetTouch(1);
      // Position minus delta is where a finger was a frame ago. Fingers now 200 pixels apart that
      // were 180 give -20, about -0.33 after a frame of 1/60 second, so spreading them zooms in.
      float previous = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).Magnitude();
      float current = (t0.position - t1.position).Magnitude();
      Zoom((previous - current) * Time::unscaledDeltaTime());
    }
  }
  if (!_isBeingDragged && !Input::IsInputOverUI() && Input::Down()) {
    _isBeingDragged = true;
    SetDragStartingPoint();
  }
  if (_isBeingDragged && Input::Hold()) {
    // When another finger becomes the first touch, the drag restarts from it; otherwise the view
    // would jump by the distance between the two fingers.
    if (mobile && _dragPreviousFingerId != Input::GetAvailableTouch().fingerId) SetDragStartingPoint();
    OrthoCamera* cam = SceneCamera();
    if (cam) {
      // Both points are converted by the camera as it is now, so its own movement since the press
      // cancels out of the difference. A pointer 2 units right of its start puts a camera that
      // began at x = 4 at x = 2, and the scene stays under the pointer.
      Vec3 current = cam->ScreenToWorldPoint(PointerScreenPosition());
      Vec3 start = cam->ScreenToWorldPoint(_inputScreenPosition);
      MoveTo({_cameraPositionBeforeInput.x - (current.x - start.x), _cameraPositionBeforeInput.y - (current.y - start.y)});
    }
  }
  if (mobile ? InputDevice::TouchCount() == 0 : Input::Up()) _isBeingDragged = false;
}

void Camera::SetDragStartingPoint() {
  if (InputDevice::IsMobile()) {
    Touch t = Input::GetAvailableTouch();
    _dragPreviousFingerId = t.fingerId;
    _inputScreenPosition = {t.position.x, t.position.y, 0};
  } else {
    _dragPreviousFingerId = -1;
    _inputScreenPosition = PointerScreenPosition();
  }
  _cameraPositionBeforeInput = transform()->position();
}

// Within the pan area: a drag past its edge leaves the camera on the edge.
void Camera::MoveTo(Vec2 to) {
  // std::clamp hands a NaN back unchanged, so it has to be stopped here before it reaches the
  // position.
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  to = {std::clamp(to.x, _panAreaMin.x, _panAreaMax.x), std::clamp(to.y, _panAreaMin.y, _panAreaMax.y)};
  if (CameraFollow* follow = CameraFollow::Instance()) {
    follow->MoveCameraInstantlyToPosition(to);
  } else {
    Vec3 p = transform()->position();
    transform()->SetPosition({to.x, to.y, p.z});
  }
}

void Camera::Zoom(float step) {
  if (CameraFollow* follow = CameraFollow::Instance()) follow->Zoom(step, 0, EaseType::EaseInOut);
  else if (OrthoCamera* cam = SceneCamera()) cam->orthographicSize += step;
  OrthoCamera* cam = SceneCamera();
  if (!cam) return;
  if (!(cam->orthographicSize >= _zoomMinBound)) cam->orthographicSize = _zoomMinBound;  // a step that is not a number too
  if (cam->orthographicSize > _zoomMaxBound) cam->orthographicSize = _zoomMaxBound;
}
