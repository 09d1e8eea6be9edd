// The renderer: a scene service that draws every camera each frame, render-texture
// cameras first, then the window's cameras (the main camera) by depth. Sprites are
// sorted (sorting group path, order, depth, creation order) and consecutive sprites
// sharing texture and material go out in one draw call from one big dynamic vertex
// buffer. Sprite masks are drawn as bits into a picture of their own, one bit per
// sorting group whose masks are in use, so sprites inside or outside masks batch with
// the rest; layers that no mask reaches are left out.
//
// Without a GL context, or after SetHeadless(true), Render() draws nothing; DrawOrder()
// still tells what a camera would draw, in order.
//
// It also draws Dear ImGui draw lists for the UI (after the cameras, on top): the UI
// owns the ImGui context and calls DrawImGui from its own Render hook. Texture ids are
// GL texture names cast to ImTextureID. To draw some ImGui commands with a material (a
// toolbar icon's outline), put AddCallback(&Renderer::ImGuiUseMaterial, material) before
// them and AddCallback(ImDrawCallback_ResetRenderState, nullptr) after; set
// ImGuiBackendFlags_RendererHasVtxOffset where SupportsVertexOffset() says so.
#pragma once
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/scene.h"

namespace ry {

class OrthoCamera;
class SpriteRenderer;
class RenderTexture;
class Sprite;

struct RenderStats {
  int drawCalls = 0;       // scene draw calls this frame (sprite batches and mask batches)
  int sprites = 0;         // sprite renderers drawn, summed over cameras
  int masks = 0;           // sprite masks drawn into the mask picture, summed over cameras
  int maskLayers = 0;      // layers of the mask picture drawn, summed over cameras
  int cameras = 0;
  int imguiDrawCalls = 0;  // draw calls made by DrawImGui
  double cpuMs = 0;        // time Render took to collect, sort and hand the scene to GL
  double collectMs = 0;    // of which finding, placing and sorting what each camera sees
};

class Renderer : public SceneService {
 public:
  explicit Renderer(Scene& scene);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Headless runs: never touch GL.
  static void SetHeadless(bool on);
  static bool headless();
  // A GL context exists and the renderer is not headless.
  static bool drawing();
  // Whether ImGui draw commands may carry a vertex offset (not in the browser's WebGL 2).
  static bool SupportsVertexOffset();

  void Render() override;
  bool DrawsFrames() const override { return drawing(); }
  // Draws one camera now (into its render texture or the window).
  void RenderCamera(OrthoCamera& camera);
  // The renderers the camera sees, in the order they are drawn (works headless).
  std::vector<SpriteRenderer*> DrawOrder(const OrthoCamera& camera) const;
  // Counts of the frame drawn last (reset at the start of each Render).
  const RenderStats& stats() const { return stats_; }

  // --- ImGui
  // Draws the lists into the window, or into `target` when given.
  void DrawImGui(const ImDrawData* data, RenderTexture* target = nullptr);
  // A texture from RGBA pixels (rows from the top), e.g. ImGui's font atlas; null without GL.
  static ImTextureID CreateTextureRGBA(const unsigned char* rgba, int width, int height);
  static void DestroyTexture(ImTextureID texture);
  // The texture of a sprite (uploaded on first use); null without GL.
  static ImTextureID SpriteTexture(const Sprite* sprite);
  // Marker callback: the commands after it draw with the Material* passed as its data.
  static void ImGuiUseMaterial(const ImDrawList*, const ImDrawCmd*);

 private:
  struct Frame;
  struct Gpu;
  void Collect(const OrthoCamera& camera, Frame& frame) const;
  bool EnsureGpu();
  void Draw(const OrthoCamera& camera, Frame& frame);
  void AssignMaskBits(const OrthoCamera& camera, Frame& frame);
  void BuildMaskQuads(Frame& frame);

  Scene& scene_;
  RenderStats stats_;
  std::unique_ptr<Frame> frame_;
  std::unique_ptr<Gpu> gpu_;
  bool maskOverflowReported_ = false;
};

}  // namespace ry
