#include "control/pose_preview_camera.h"

#include "platform/render/ortho_camera.h"
#include "platform/render/render_texture.h"

using namespace ry;

PosePreviewCamera::PosePreviewCamera(const PosePreviewCamera& o) : Component(o) {}
PosePreviewCamera::~PosePreviewCamera() { Release(); }

void PosePreviewCamera::Film(OrthoCamera* camera, int pixels) {
  Release();
  _texture = std::make_unique<RenderTexture>(pixels, pixels);
  ++_live;
  _camera = camera;
  if (camera) camera->targetTexture = _texture.get();
}

OrthoCamera* PosePreviewCamera::camera() const { return _camera.get(); }

void PosePreviewCamera::OnDestroy() { Release(); }

void PosePreviewCamera::Release() {
  if (!_texture) return;
  // The camera must not draw into a picture that is gone (it goes at the same time).
  if (OrthoCamera* c = _camera.get(); c && c->targetTexture == _texture.get()) c->targetTexture = nullptr;
  _texture.reset();
  --_live;
}
