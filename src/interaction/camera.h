// The view: drag over empty scene to pan, pinch or turn the wheel to zoom, within bounds:
// the half-height stays between its zoom bounds and the position inside the pan area.
// A zoom keeps the point under the pointer (the wheel) or between the two fingers (a
// pinch) where it is on screen. The toolbar covers the screen's left edge, so the view
// counts the screen right of it as what the player sees: the start view shows the
// playground whole there, and the pan area bounds the middle of that part.
// Moves and zooms through the camera-follow service on the same object, and keeps the
// scene's main camera for everyone who converts screen positions.
#pragma once
#include <optional>

#include "platform/core/bounds.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class OrthoCamera;
class RectTransform;
}  // namespace ry

class Camera : public ry::Component {
  RY_COMPONENT(Camera)
 public:
  // The scene's main camera, stored when the camera component was created.
  static ry::OrthoCamera* SceneCamera() { return _storedSceneCamera.get(); }
  // One notch of the mouse wheel as the "Mouse ScrollWheel" axis reads it.
  static constexpr float kScrollWheelPerNotch = 0.5f;

  float _zoomMinBound = 1;
  float _zoomMaxBound = 13.5f;
  // The region the middle of the view beside the toolbar stays in, in world units: a pan
  // stops at its edge as the zoom stops at its bounds, and so does following. Authored; the
  // default reaches from the ground's ends and a little below it to the tops of the walls,
  // so the middle of what the player sees is always over the playground.
  ry::Vec2 _panAreaMin{-30, -5};
  ry::Vec2 _panAreaMax{30, 24};
  // The interface element along the screen's left edge (the toolbar), or none. The screen
  // right of it is what the player sees of the scene.
  ry::Ref<ry::RectTransform> _leftCover;
  // The world rectangle the start view shows whole beside the toolbar. Height to spare goes
  // to the sky above it, width to spare to both sides alike. None: the view starts where
  // the scene put the camera.
  std::optional<ry::Bounds2D> _startViewArea;

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  bool isBeingDragged() const { return _isBeingDragged; }

  // Frames `_startViewArea` beside the toolbar. Until the player (or anything else) moves
  // or zooms the view, it is framed again whenever the window or the toolbar changes size.
  void FrameStartView();
  // Screen pixels at the left edge that the toolbar covers (0 without one).
  float CoveredLeft() const;
  // Where the camera's position may be at the current zoom: the pan area, moved left by
  // half the toolbar's width so that it bounds the middle of the view beside the toolbar.
  ry::Bounds2D PanBounds() const;

 private:
  void Zoom(float step);
  void ZoomAbout(float step, ry::Vec2 screenPoint);
  void SetDragStartingPoint();
  void MoveTo(ry::Vec2 position);
  ry::Vec3 PointerScreenPosition() const;
  bool DragFollowsTwoFingers() const;

  static inline ry::Ref<ry::OrthoCamera> _storedSceneCamera;
  ry::Vec3 _inputScreenPosition;
  // The world point that was under the pointer when the drag started: the pan keeps it
  // under the pointer, whatever the zoom does meanwhile.
  ry::Vec2 _dragWorldPoint;
  int _dragPreviousFingerId = -1;
  bool _dragWithTwoFingers = false;
  bool _isBeingDragged = false;

  // What the start view was framed for and where it put the camera.
  struct StartView {
    ry::Vec2 position;
    float halfHeight = 0;
    ry::Vec2 screen;
    float coveredLeft = 0;
  };
  std::optional<StartView> _startView;  // none once the view has been moved
  // The half-height of the last start view: a window too narrow for the playground at the
  // largest half-height still lets the player zoom out to see it whole.
  float _framedHalfHeight = 0;
  bool _startViewLaidOut = false;       // the interface was laid out afresh after framing
};
