// An orthographic side-view camera. Its zoom is the half-height: half the visible height
// in world units. It looks along +z from its object's position; sprites whose depth in
// front of it lies between the near and far planes are drawn (put the main camera at
// z = -10 with the scene at z = 0). Screen positions are pixels with the origin at the
// top-left, over the window (Screen) or over the camera's render texture when it has one,
// so conversions work in headless runs too. The view follows the camera's position only
// (a 2D camera never turns).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/bounds.h"
#include "platform/render/registry.h"

namespace ry {

class RenderTexture;

enum class CameraClear {
  SolidColor,  // fill with the background colour first
  Nothing,     // draw over what is there (a second camera over the first)
};

class OrthoCamera : public Component {
  RY_COMPONENT(OrthoCamera)

 public:
  // --- data
  float orthographicSize = 5;  // half the visible height, world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  CameraClear clearFlags = CameraClear::SolidColor;
  float depth = 0;  // cameras draw in increasing depth
  uint32_t cullingMask = Layers::kAll;
  float nearClipPlane = 0.3f;  // depth range in front of the camera that is drawn
  float farClipPlane = 1000.0f;
  RenderTexture* targetTexture = nullptr;  // draws there instead of the window when set
  // Drawn shifted by this (a shake of the view); screen conversions ignore it, so the
  // pointer still lands where the player sees the scene at rest.
  Vec2 viewOffset{};

  // --- interface
  // Films only `subject` and what lies below it (a preview of one far-away copy), so the
  // rest of the scene is not even looked at; once the subject is gone it films nothing.
  // Null films the whole scene again.
  void FilmOnly(GameObject* subject);
  // The object filmed alone, or null (also when it is gone: see filmsOnlySubject()).
  GameObject* subject() const { return subject_.get(); }
  bool filmsOnlySubject() const { return filmsOnlySubject_; }

  // The scene's main camera: the first enabled camera tagged "MainCamera", else the
  // first enabled camera without a target texture; null when there is none.
  static OrthoCamera* Main();
  // Every enabled camera in play, oldest first.
  static std::vector<OrthoCamera*> AllCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
  float halfWidth() const { return orthographicSize * aspect(); }
  // The world rectangle in view (shifted by viewOffset).
  Bounds2D viewBounds() const;

  // Screen pixels (origin top-left) to world; z is the depth in front of the camera, so
  // z = 0 gives a point in the camera's own plane.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // World to screen pixels (origin top-left); z is the depth in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;

  void OnEnable() override;
  void OnDisable() override;
  ~OrthoCamera() override;

  uint64_t serial() const { return serial_.value; }

 private:
  render_detail::Serial serial_;
  render_detail::Slot slot_;
  Ref<GameObject> subject_;
  bool filmsOnlySubject_ = false;
};

}  // namespace ry
