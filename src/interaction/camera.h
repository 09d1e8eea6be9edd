// The view: drag over empty scene to pan, pinch or turn the wheel to zoom, within bounds:
// the half-height stays between its zoom bounds and the position inside the pan area.
// Moves and zooms through the camera-follow service on the same object, and keeps the
// scene's main camera for everyone who converts screen positions.
#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class OrthoCamera;
}

class Camera : public ry::Component {
  RY_COMPONENT(Camera)
 public:
  // The scene's main camera, stored when the camera component was created.
  static ry::OrthoCamera* SceneCamera() { return _storedSceneCamera.get(); }
  // One notch of the mouse wheel as the "Mouse ScrollWheel" axis reads it.
  static constexpr float kScrollWheelPerNotch = 0.5f;

  float _zoomMinBound = 1;
  float _zoomMaxBound = 13.5f;
  // The region the camera's position stays in, in world units: a pan stops at its edge as
  // the zoom stops at its bounds, and so does following. Authored; the default reaches
  // from the ground's ends and a little below it to the tops of the walls, so the middle
  // of the view is always over the playground.
  ry::Vec2 _panAreaMin{-30, -5};
  ry::Vec2 _panAreaMax{30, 24};

  void Awake() override;
  void Update() override;
  bool isBeingDragged() const { return _isBeingDragged; }

 private:
  void Zoom(float step);
  void SetDragStartingPoint();
  void MoveTo(ry::Vec2 position);
  ry::Vec3 PointerScreenPosition() const;

  static inline ry::Ref<ry::OrthoCamera> _storedSceneCamera;
  ry::Vec3 _cameraPositionBeforeInput;
  ry::Vec3 _inputScreenPosition;
  int _dragPreviousFingerId = -1;
  bool _isBeingDragged = false;
};
