// The camera of one pose preview and the picture it films into: the camera object of a
// preview carries it, and the picture goes when the camera object goes.
#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/render_texture.h"

namespace ry {
class OrthoCamera;
}  // namespace ry

class PosePreviewCamera : public ry::Component {
  RY_COMPONENT(PosePreviewCamera)
 public:
  PosePreviewCamera() = default;
  // A copy films nothing of its own until told to.
  PosePreviewCamera(const PosePreviewCamera& o);
  ~PosePreviewCamera() override;

  // Makes the picture, `pixels` square, and points `camera` at it.
  void Film(ry::OrthoCamera* camera, int pixels);
  ry::RenderTexture* texture() const { return _texture.get(); }
  ry::OrthoCamera* camera() const;
  // Pictures that exist now, over every preview.
  static int LiveTextures() { return _live; }

  void OnDestroy() override;

 private:
  void Release();
  std::unique_ptr<ry::RenderTexture> _texture;
  ry::Ref<ry::OrthoCamera> _camera;
  static inline int _live = 0;
};
