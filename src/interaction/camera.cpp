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
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

using namespace ry;

namespace {
// The toolbar never counts as covering more than this share of the screen: on a window
// about as narrow as the toolbar the view still shows something to its right.
constexpr float kMostCovered = 0.75f;
}  // namespace

void Camera::Awake() { _storedSceneCamera = OrthoCamera::Main(); }

// Two fingers pan by the point between them, so a pinch keeps that point where it is;
// one finger (or three and more) pans by the first.
bool Camera::DragFollowsTwoFingers() const { return InputDevice::IsMobile() && InputDevice::TouchCount() == 2; }

Vec3 Camera::PointerScreenPosition() const {
  if (InputDevice::IsMobile()) {
    if (DragFollowsTwoFingers()) {
      Vec2 between = (InputDevice::GetTouch(0).position + InputDevice::GetTouch(1).position) * 0.5f;
      return {between.x, between.y, 0};
    }
    Touch t = Input::GetAvailableTouch();
    return {t.position.x, t.position.y, 0};
  }
  Vec2 m = InputDevice::MousePosition();
  return {m.x, m.y, 0};
}

void Camera::Update() {
  if (CameraFollow* follow = CameraFollow::Instance()) follow->SetBounds(PanBounds());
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
      float axis = InputDevice::MouseScrollDelta() * kScrollWheelPerNotch;
      if (inside && axis != 0) ZoomAbout(-axis, m);
    } else if (InputDevice::TouchCount() == 2) {
      Touch t0 = InputDevice::GetTouch(0), t1 = InputDevice::GetTouch(1);
      float previous = ((t0.position - t0.deltaPosition) - (t1.position - t1.deltaPosition)).Magnitude();
      float current = (t0.position - t1.position).Magnitude();
      ZoomAbout((previous - current) * Time::unscaledDeltaTime(), (t0.position + t1.position) * 0.5f);
    }
  }
  if (!_isBeingDragged && !Input::IsInputOverUI() && Input::Down()) {
    _isBeingDragged = true;
    SetDragStartingPoint();
  }
  if (_isBeingDragged && Input::Hold()) {
    // A new first finger, or a second finger put down or lifted: the drag goes on from
    // where the view is, without a jump.
    if (mobile && (_dragPreviousFingerId != Input::GetAvailableTouch().fingerId ||
                   _dragWithTwoFingers != DragFollowsTwoFingers()))
      SetDragStartingPoint();
    // The world point taken at the start stays under the pointer: at a steady zoom this is
    // the camera's start position less the pointer's travel in world units.
    if (OrthoCamera* cam = SceneCamera()) {
      Vec2 current = cam->ScreenToWorldPoint(PointerScreenPosition()).xy();
      MoveTo(transform()->position().xy() + (_dragWorldPoint - current));
    }
  }
  if (mobile ? InputDevice::TouchCount() == 0 : Input::Up()) _isBeingDragged = false;
}

void Camera::SetDragStartingPoint() {
  if (InputDevice::IsMobile()) {
    _dragPreviousFingerId = Input::GetAvailableTouch().fingerId;
    _dragWithTwoFingers = DragFollowsTwoFingers();
  } else {
    _dragPreviousFingerId = -1;
    _dragWithTwoFingers = false;
  }
  _inputScreenPosition = PointerScreenPosition();
  if (OrthoCamera* cam = SceneCamera()) _dragWorldPoint = cam->ScreenToWorldPoint(_inputScreenPosition).xy();
}

// ---------------------------------------------------------------- bounds

float Camera::CoveredLeft() const {
  const RectTransform* cover = _leftCover.get();
  OrthoCamera* cam = SceneCamera();
  if (!cover || !cam || !cover->laidOut() || !cover->gameObject()->activeInHierarchy()) return 0;
  const float width = static_cast<float>(cam->pixelWidth());
  return std::clamp(cover->screenRect().right(), 0.0f, width * kMostCovered);
}

Bounds2D Camera::PanBounds() const {
  float shift = 0;
  if (OrthoCamera* cam = SceneCamera(); cam && cam->pixelHeight() > 0)
    shift = CoveredLeft() * cam->orthographicSize / static_cast<float>(cam->pixelHeight());
  return {{_panAreaMin.x - shift, _panAreaMin.y}, {_panAreaMax.x - shift, _panAreaMax.y}};
}

// Within the pan area: a drag past its edge leaves the camera on the edge.
void Camera::MoveTo(Vec2 to) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  const Bounds2D area = PanBounds();
  to = {std::clamp(to.x, area.min.x, area.max.x), std::clamp(to.y, area.min.y, area.max.y)};
  if (CameraFollow* follow = CameraFollow::Instance()) {
    follow->SetBounds(area);  // the zoom may have just moved them
    follow->MoveCameraInstantlyToPosition(to);
  } else {
    Vec3 p = transform()->position();
    transform()->SetPosition({to.x, to.y, p.z});
  }
}

// ---------------------------------------------------------------- zoom

void Camera::Zoom(float step) {
  if (CameraFollow* follow = CameraFollow::Instance()) follow->Zoom(step, 0, EaseType::EaseInOut);
  else if (OrthoCamera* cam = SceneCamera()) cam->orthographicSize += step;
  OrthoCamera* cam = SceneCamera();
  if (!cam) return;
  const float outermost = std::max(_zoomMaxBound, _framedHalfHeight);
  if (!(cam->orthographicSize >= _zoomMinBound)) cam->orthographicSize = _zoomMinBound;  // a step that is not a number too
  if (cam->orthographicSize > outermost) cam->orthographicSize = outermost;
}

// Zooms by `step` and moves the camera so that the world point at `screenPoint` is there
// again, unless the pan area stops it.
void Camera::ZoomAbout(float step, Vec2 screenPoint) {
  OrthoCamera* cam = SceneCamera();
  if (!cam) {
    Zoom(step);
    return;
  }
  const Vec3 at{screenPoint.x, screenPoint.y, 0};
  const Vec2 before = cam->ScreenToWorldPoint(at).xy();
  const float halfHeight = cam->orthographicSize;
  Zoom(step);
  if (cam->orthographicSize == halfHeight) return;
  MoveTo(transform()->position().xy() + (before - cam->ScreenToWorldPoint(at).xy()));
}

// ---------------------------------------------------------------- start view

void Camera::FrameStartView() {
  OrthoCamera* cam = SceneCamera();
  if (!cam || !_startViewArea) return;
  const Vec2 screen{static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
  if (screen.x <= 0 || screen.y <= 0) return;
  const float covered = CoveredLeft();
  const Bounds2D area = *_startViewArea;
  // The smallest half-height that shows the area's height on the screen and its width on
  // the screen right of the toolbar.
  const float halfHeight =
      std::max({area.size().y * 0.5f, area.size().x * 0.5f * screen.y / (screen.x - covered), _zoomMinBound});
  if (!std::isfinite(halfHeight)) return;
  cam->orthographicSize = halfHeight;
  _framedHalfHeight = halfHeight;
  // The area's middle in the middle of the screen right of the toolbar; its bottom at the
  // screen's bottom.
  const float unitsPerPixel = 2 * halfHeight / screen.y;
  MoveTo({area.center().x - covered * 0.5f * unitsPerPixel, area.min.y + halfHeight});
  _startView = StartView{transform()->position().xy(), halfHeight, screen, covered};
}

// The start view is framed again while it is untouched and the screen or the toolbar has
// changed: a window resized or maximised at start, the interface size applied.
void Camera::LateUpdate() {
  if (!_startView) return;
  OrthoCamera* cam = SceneCamera();
  if (!cam) return;
  if (transform()->position().xy() != _startView->position || cam->orthographicSize != _startView->halfHeight) {
    _startView.reset();  // the view has been moved: it is the player's now
    return;
  }
  // The toolbar fits itself to the screen in its own frame step; the first frame's layout
  // is older than that.
  if (!_startViewLaidOut) {
    if (UiSystem* ui = scene().FindService<UiSystem>()) ui->Layout();
    _startViewLaidOut = true;
  }
  const Vec2 screen{static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
  if (screen != _startView->screen || std::fabs(CoveredLeft() - _startView->coveredLeft) > 0.5f) FrameStartView();
}
