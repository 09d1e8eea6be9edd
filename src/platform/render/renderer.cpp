#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/transform.h"
#include "platform/render/gl.h"
#include "platform/render/material.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/render_texture.h"
#include "platform/render/sorting_group.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_mask.h"
#include "platform/render/sprite_renderer.h"

namespace ry {

using namespace gl;

namespace {

bool headlessMode = false;

// The same layout as ImDrawVert, so both paths share the shaders.
struct Vertex {
  float x, y, u, v;
  uint32_t rgba;
};
static_assert(sizeof(Vertex) == sizeof(ImDrawVert));

uint32_t PackColor(const Color& c) {
  auto ch = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return ch(c.r) | (ch(c.g) << 8) | (ch(c.b) << 16) | (ch(c.a) << 24);
}

// Orthographic projection, column-major.
void Ortho(float l, float r, float b, float t, float out[16]) {
  std::fill(out, out + 16, 0.0f);
  out[0] = 2.0f / (r - l);
  out[5] = 2.0f / (t - b);
  out[10] = -1.0f;
  out[12] = -(r + l) / (r - l);
  out[13] = -(t + b) / (t - b);
  out[15] = 1.0f;
}

GLuint UploadTexture(const uint8_t* rgba, int w, int h) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  RememberTextureSize(tex, w, h);
  return tex;
}

// The GPU copy of a sprite, made or refreshed on demand; 0 without GL.
GLuint SpriteTextureName(const Sprite& s) {
  if (!Available()) return 0;
  if (s.texture && s.textureGeneration == Generation()) {
    if (s.textureVersion == s.version()) return s.texture;
    ForgetTexture(s.texture);
    glDeleteTextures(1, &s.texture);
  }
  s.texture = UploadTexture(s.pixels().data(), s.width(), s.height());
  s.textureGeneration = Generation();
  s.textureVersion = s.version();
  return s.texture;
}

// Where a quad's texels come from: a texture and the rectangle of it that holds the sprite.
struct TexRect {
  GLuint texture = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // A point of the sprite's own 0..1 texture space in the texture.
  float U(float u) const { return u0 + u * (u1 - u0); }
  float V(float v) const { return v0 + v * (v1 - v0); }
};

// Small sprites share big textures, packed in rows, so that sprites of different pictures
// drawn one after another (the parts and clothes of people) go out in one draw call. Each
// sprite keeps a border of copies of its edge pixels, so filtering at its edges samples
// what a texture of its own, clamped at the edge, would.
constexpr int kAtlasSize = 2048;
constexpr int kAtlasLargestSprite = 512;
constexpr int kAtlasBorder = 2;

struct AtlasPage {
  GLuint texture = 0;
  int x = 0, y = 0, rowHeight = 0;  // the free spot in the current row
};
std::vector<AtlasPage> atlasPages;
uint32_t atlasPagesGeneration = 0;

void UploadIntoAtlas(const Sprite& s) {
  const int w = s.width(), h = s.height(), b = kAtlasBorder;
  const int pw = w + 2 * b, ph = h + 2 * b;
  std::vector<uint8_t> padded(static_cast<size_t>(pw) * static_cast<size_t>(ph) * 4);
  const uint8_t* src = s.pixels().data();
  for (int y = 0; y < ph; ++y) {
    int sy = std::clamp(y - b, 0, h - 1);
    for (int x = 0; x < pw; ++x) {
      int sx = std::clamp(x - b, 0, w - 1);
      std::copy_n(src + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4, 4,
                  padded.data() + (static_cast<size_t>(y) * static_cast<size_t>(pw) + static_cast<size_t>(x)) * 4);
    }
  }
  glBindTexture(GL_TEXTURE_2D, s.atlasTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, s.atlasX, s.atlasY, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
}

// The sprite's place in a shared texture, made or refreshed on demand; false when it is
// too big to share (it then uses a texture of its own).
bool AtlasPlace(const Sprite& s) {
  const int w = s.width(), h = s.height();
  if (w > kAtlasLargestSprite || h > kAtlasLargestSprite || s.pixels().size() < static_cast<size_t>(w * h * 4))
    return false;
  if (atlasPagesGeneration != Generation()) {
    atlasPages.clear();  // the textures went with the context that made them
    atlasPagesGeneration = Generation();
  }
  bool placed = s.atlasTexture && s.atlasGeneration == Generation();
  if (placed && s.atlasVersion == s.version()) return true;
  if (!placed || s.atlasWidth != w || s.atlasHeight != h) {
    const int pw = w + 2 * kAtlasBorder, ph = h + 2 * kAtlasBorder;
    AtlasPage* page = atlasPages.empty() ? nullptr : &atlasPages.back();
    if (page && page->x + pw > kAtlasSize) {  // next row
      page->x = 0;
      page->y += page->rowHeight;
      page->rowHeight = 0;
    }
    if (!page || page->y + ph > kAtlasSize) {
      AtlasPage fresh;
      glGenTextures(1, &fresh.texture);
      glBindTexture(GL_TEXTURE_2D, fresh.texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      RememberTextureSize(fresh.texture, kAtlasSize, kAtlasSize);
      atlasPages.push_back(fresh);
      page = &atlasPages.back();
    }
    s.atlasTexture = page->texture;
    s.atlasX = page->x;
    s.atlasY = page->y;
    s.atlasWidth = w;
    s.atlasHeight = h;
    page->x += pw;
    page->rowHeight = std::max(page->rowHeight, ph);
    const float inv = 1.0f / static_cast<float>(kAtlasSize);
    s.atlasU0 = static_cast<float>(s.atlasX + kAtlasBorder) * inv;
    s.atlasV0 = static_cast<float>(s.atlasY + kAtlasBorder) * inv;
    s.atlasU1 = static_cast<float>(s.atlasX + kAtlasBorder + w) * inv;
    s.atlasV1 = static_cast<float>(s.atlasY + kAtlasBorder + h) * inv;
    s.atlasGeneration = Generation();
  }
  UploadIntoAtlas(s);
  s.atlasVersion = s.version();
  return true;
}

// Where to take a scene sprite's texels from. Shaders that sample around a texel (the
// outline) read the sprite's own texture, where its edges clamp.
TexRect SceneTexture(const Sprite& s, bool ownTexture) {
  if (!ownTexture && AtlasPlace(s)) return {s.atlasTexture, s.atlasU0, s.atlasV0, s.atlasU1, s.atlasV1};
  return {SpriteTextureName(s)};
}

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kSpriteShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUV) * vColor; }
)";

// Writes only the stencil: fragments where the mask sprite is opaque enough.
const char* kMaskShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uCutoff;
out vec4 oColor;
void main() {
  if (texture(uTex, vUV).a <= uCutoff) discard;
  oColor = vec4(1.0);
}
)";

// The sprite with an outline where a transparent pixel has an opaque neighbour.
const char* kOutlineShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec2 uTexel;
uniform float _OutlineAlpha;
uniform float _OutlineWidth;
uniform float _OutlineR;
uniform float _OutlineG;
uniform float _OutlineB;
out vec4 oColor;
void main() {
  vec4 base = texture(uTex, vUV) * vColor;
  vec2 d = uTexel * _OutlineWidth;
  float around = 0.0;
  for (int i = 0; i < 8; ++i) {
    float a = float(i) * 0.78539816;
    around = max(around, texture(uTex, vUV + vec2(cos(a), sin(a)) * d).a);
  }
  float o = clamp(_OutlineAlpha, 0.0, 1.0) * around * vColor.a;
  float outA = base.a + o * (1.0 - base.a);
  vec3 line = vec3(_OutlineR, _OutlineG, _OutlineB);
  vec3 rgb = outA > 0.0 ? (base.rgb * base.a + line * o * (1.0 - base.a)) / outA : vec3(0.0);
  oColor = vec4(rgb, outA);
}
)";

GLuint Compile(GLenum kind, const char* src, std::string* log) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048] = {};
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    *log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

struct Program {
  GLuint id = 0;
  GLint uProj = -1, uTex = -1, uTexel = -1, uCutoff = -1;
  std::unordered_map<std::string, GLint> properties;

  bool Build(const char* fragment, std::string* log) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, log);
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, log) : 0;
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      return false;
    }
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[2048] = {};
      glGetProgramInfoLog(id, sizeof buf, nullptr, buf);
      *log = buf;
      return false;
    }
    uProj = glGetUniformLocation(id, "uProj");
    uTex = glGetUniformLocation(id, "uTex");
    uTexel = glGetUniformLocation(id, "uTexel");
    uCutoff = glGetUniformLocation(id, "uCutoff");
    return true;
  }
  GLint Property(const std::string& name) {
    auto it = properties.find(name);
    if (it == properties.end()) it = properties.emplace(name, glGetUniformLocation(id, name.c_str())).first;
    return it->second;
  }
};

}  // namespace

// ------------------------------------------------------------------ per-camera frame data

struct Renderer::Frame {
  // One step of a renderer's sorting path: a sorting group, or the renderer itself.
  struct KeyPart {
    int order;
    float z;
    uint64_t serial;
  };
  struct GroupNode {
    SortingGroup* group;
    int parent;  // node index, -1 at the top
  };
  struct Item {
    SpriteRenderer* renderer;
    int node;  // innermost sorting group, -1 for none
    uint32_t keyStart, keyLen;
    // How it meets the masks this frame: outside-mask drawing with no mask over it is
    // plain drawing (and batches with it).
    SpriteMaskInteraction interaction;
  };
  struct MaskItem {
    SpriteMask* mask;
    int node;
    Bounds2D bounds;
  };
  // EraseMask draws the quads of earlier Mask commands again, zeroing the stencil bit they
  // set: cheaper than clearing that bit over the whole target for every group with masks.
  enum class Kind { Sprites, Mask, EraseMask };
  struct Command {
    Kind kind;
    GLuint texture = 0;
    const Material* material = nullptr;
    SpriteMaskInteraction interaction = SpriteMaskInteraction::None;
    float cutoff = 0;
    GLint stencilBit = 0;
    int firstQuad = 0, quadCount = 0;
  };

  std::vector<GroupNode> nodes;
  std::unordered_map<const GameObject*, int> nodeOf;
  std::vector<KeyPart> keys;
  std::vector<Item> items;
  std::vector<uint32_t> order;
  std::vector<MaskItem> masks;
  std::vector<Bounds2D> globalMaskBounds;
  std::vector<std::vector<Bounds2D>> maskBoundsByNode;
  std::vector<Vertex> vertices;
  std::vector<Command> commands;
  std::vector<int> chain;
  std::vector<const GameObject*> path;

  void Reset() {
    nodes.clear();
    nodeOf.clear();
    keys.clear();
    items.clear();
    order.clear();
    masks.clear();
    vertices.clear();
    commands.clear();
  }

  // The innermost active sorting group over an object, as a node; memoised per frame.
  int NodeOf(const GameObject* go) {
    if (SortingGroup::LiveCount() == 0) return -1;
    path.clear();
    int found = -1;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
      auto it = nodeOf.find(t->gameObject());
      if (it != nodeOf.end()) {
        found = it->second;
        break;
      }
      path.push_back(t->gameObject());
    }
    for (size_t i = path.size(); i-- > 0;) {
      for (auto& c : path[i]->components())
        if (auto* g = dynamic_cast<SortingGroup*>(c.get()); g && g->isActiveAndEnabled()) {
          nodes.push_back({g, found});
          found = static_cast<int>(nodes.size()) - 1;
          break;
        }
      nodeOf[path[i]] = found;
    }
    return found;
  }

  // Whether a mask in the scope of a renderer in `node` reaches into `b`: its group's own
  // masks and those outside any group.
  bool MaskReaches(int node, const Bounds2D& b) const {
    for (const Bounds2D& m : globalMaskBounds)
      if (m.Intersects(b)) return true;
    if (node < 0 || static_cast<size_t>(node) >= maskBoundsByNode.size()) return false;
    for (const Bounds2D& m : maskBoundsByNode[static_cast<size_t>(node)])
      if (m.Intersects(b)) return true;
    return false;
  }
  // The masks' boxes by the group they work in, for MaskReaches.
  void IndexMasks() {
    globalMaskBounds.clear();
    for (auto& v : maskBoundsByNode) v.clear();
    maskBoundsByNode.resize(nodes.size());
    for (const MaskItem& m : masks) {
      if (m.node < 0) globalMaskBounds.push_back(m.bounds);
      else maskBoundsByNode[static_cast<size_t>(m.node)].push_back(m.bounds);
    }
  }

  void AddItem(SpriteRenderer* r, int node, SpriteMaskInteraction interaction) {
    Item it{r, node, static_cast<uint32_t>(keys.size()), 0, interaction};
    chain.clear();
    for (int n = it.node; n >= 0; n = nodes[static_cast<size_t>(n)].parent) {
      chain.push_back(n);
      if (nodes[static_cast<size_t>(n)].group->sortOutsideParentGroups) break;
    }
    for (size_t i = chain.size(); i-- > 0;) {
      SortingGroup* g = nodes[static_cast<size_t>(chain[i])].group;
      keys.push_back({g->sortingOrder, g->transform()->position().z, g->serial()});
    }
    keys.push_back({r->sortingOrder, r->transform()->position().z, r->serial()});
    it.keyLen = static_cast<uint32_t>(keys.size()) - it.keyStart;
    items.push_back(it);
  }

  bool Before(const Item& a, const Item& b) const {
    uint32_t n = std::min(a.keyLen, b.keyLen);
    for (uint32_t i = 0; i < n; ++i) {
      const KeyPart& x = keys[a.keyStart + i];
      const KeyPart& y = keys[b.keyStart + i];
      if (x.serial == y.serial) continue;  // the same group
      if (x.order != y.order) return x.order < y.order;
      if (x.z != y.z) return x.z > y.z;  // farther from the camera first
      return x.serial < y.serial;
    }
    return a.keyLen < b.keyLen;
  }

  void Sort() {
    order.resize(items.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return Before(items[a], items[b]); });
  }
};

namespace {

bool SeenBy(const OrthoCamera& cam, const Bounds2D& view, float camZ, const GameObject* go, const Bounds2D& b) {
  if (&go->scene() != &cam.gameObject()->scene()) return false;
  if (!(cam.cullingMask & Layers::Bit(go->layer()))) return false;
  float d = go->transform()->position().z - camZ;
  if (d < cam.nearClipPlane || d > cam.farClipPlane) return false;
  return view.Intersects(b);
}

}  // namespace

void Renderer::Collect(const OrthoCamera& cam, Frame& f) const {
  f.Reset();
  Bounds2D view = cam.viewBounds();
  float camZ = cam.transform()->position().z;
  for (SpriteMask* m : SpriteMask::Live()) {
    if (!m->sprite) continue;
    Bounds2D b = m->bounds();
    if (!SeenBy(cam, view, camZ, m->gameObject(), b)) continue;
    f.masks.push_back({m, f.NodeOf(m->gameObject()), b});
  }
  std::sort(f.masks.begin(), f.masks.end(),
            [](const Frame::MaskItem& a, const Frame::MaskItem& b) { return a.mask->serial() < b.mask->serial(); });
  f.IndexMasks();
  for (SpriteRenderer* r : SpriteRenderer::Live()) {
    // Nothing to see: no sprite, no particles, or fully transparent (the pose skeleton).
    if (!r->sprite || (r->useWorldQuads && r->worldQuads.empty()) || r->color.a <= 0) continue;
    Bounds2D b = r->bounds();
    if (!SeenBy(cam, view, camZ, r->gameObject(), b)) continue;
    int node = f.NodeOf(r->gameObject());
    SpriteMaskInteraction interaction = r->maskInteraction;
    if (interaction != SpriteMaskInteraction::None && !f.MaskReaches(node, b)) {
      // Inside-mask drawing that no mask reveals (the wound layers of an unhurt body part)
      // shows nothing: left out. Outside-mask drawing with no mask over it is plain.
      if (interaction == SpriteMaskInteraction::VisibleInsideMask) continue;
      interaction = SpriteMaskInteraction::None;
    }
    f.AddItem(r, node, interaction);
  }
  f.Sort();
}

std::vector<SpriteRenderer*> Renderer::DrawOrder(const OrthoCamera& camera) const {
  Frame f;
  Collect(camera, f);
  std::vector<SpriteRenderer*> out;
  out.reserve(f.order.size());
  for (uint32_t i : f.order) out.push_back(f.items[i].renderer);
  return out;
}

// ------------------------------------------------------------------ GPU state

struct Renderer::Gpu {
  uint32_t generation = 0;
  bool ok = false;
  Program sprite, outline, mask;
  GLuint vao = 0, vbo = 0, ebo = 0;
  size_t quadCapacity = 0;
  GLuint imguiVao = 0, imguiVbo = 0, imguiEbo = 0;

  Program& For(ShaderId id) { return id == ShaderId::Outline ? outline : sprite; }

  static void Layout() {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, rgba)));
  }

  bool Create() {
    generation = Generation();
    std::string log;
    ok = sprite.Build(kSpriteShader, &log) && outline.Build(kOutlineShader, &log) && mask.Build(kMaskShader, &log);
    if (!ok) {
      Log::Error("renderer: shader failed: " + log);
      return false;
    }
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    Layout();
    glGenVertexArrays(1, &imguiVao);
    glGenBuffers(1, &imguiVbo);
    glGenBuffers(1, &imguiEbo);
    glBindVertexArray(imguiVao);
    glBindBuffer(GL_ARRAY_BUFFER, imguiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imguiEbo);
    Layout();
    glBindVertexArray(0);
    return true;
  }

  void Destroy() {
    if (generation != Generation() || !Available()) return;  // gone with its context
    for (Program* p : {&sprite, &outline, &mask})
      if (p->id) glDeleteProgram(p->id);
    GLuint arrays[] = {vao, imguiVao};
    glDeleteVertexArrays(2, arrays);
    GLuint buffers[] = {vbo, ebo, imguiVbo, imguiEbo};
    glDeleteBuffers(4, buffers);
  }

  // Quads share one index pattern; the VAO must be bound.
  void EnsureQuads(size_t quads) {
    if (quads <= quadCapacity) return;
    quadCapacity = std::max<size_t>({quads, quadCapacity * 2, 1024});
    std::vector<uint32_t> idx(quadCapacity * 6);
    for (size_t q = 0; q < quadCapacity; ++q) {
      uint32_t v = static_cast<uint32_t>(q * 4);
      uint32_t* p = &idx[q * 6];
      p[0] = v;
      p[1] = v + 1;
      p[2] = v + 2;
      p[3] = v + 2;
      p[4] = v + 3;
      p[5] = v;
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
  }

  static void SetTexel(Program& p, GLuint tex) {
    if (p.uTexel < 0) return;
    int w = 1, h = 1;
    TextureSize(tex, &w, &h);
    glUniform2f(p.uTexel, 1.0f / static_cast<float>(std::max(w, 1)), 1.0f / static_cast<float>(std::max(h, 1)));
  }

  static void SetProperties(Program& p, const Material* m) {
    if (!m) return;
    for (auto& [name, value] : m->floats()) {
      GLint loc = p.Property(name);
      if (loc >= 0) glUniform1f(loc, value);
    }
  }
};

Renderer::Renderer(Scene& scene) : scene_(scene), frame_(std::make_unique<Frame>()) {}

Renderer::~Renderer() {
  if (gpu_) gpu_->Destroy();
}

void Renderer::SetHeadless(bool on) { headlessMode = on; }
bool Renderer::headless() { return headlessMode; }
bool Renderer::drawing() { return !headlessMode && Available(); }

bool Renderer::EnsureGpu() {
  if (!drawing()) return false;
  if (!gpu_ || gpu_->generation != Generation()) {
    gpu_ = std::make_unique<Gpu>();
    gpu_->Create();
  }
  return gpu_->ok;
}

// ------------------------------------------------------------------ drawing the scene

void Renderer::Render() {
  stats_ = {};
  if (!EnsureGpu()) return;
  std::vector<OrthoCamera*> targets, window;
  for (OrthoCamera* c : OrthoCamera::AllCameras()) {
    if (&c->gameObject()->scene() != &scene_) continue;
    (c->targetTexture ? targets : window).push_back(c);
  }
  auto byDepth = [](OrthoCamera* a, OrthoCamera* b) { return a->depth < b->depth; };
  std::stable_sort(targets.begin(), targets.end(), byDepth);
  std::stable_sort(window.begin(), window.end(), byDepth);
  for (OrthoCamera* c : targets) RenderCamera(*c);
  if (window.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width(), Screen::height());
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  for (OrthoCamera* c : window) RenderCamera(*c);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::RenderCamera(OrthoCamera& camera) {
  if (!EnsureGpu()) return;
  Collect(camera, *frame_);
  Draw(camera, *frame_);
  ++stats_.cameras;
}

namespace {

constexpr GLint kGlobalMaskBit = 1;  // masks outside any sorting group
constexpr GLint kGroupMaskBit = 2;   // the masks of the group being drawn

// u and v in the sprite's own 0..1 texture space, placed into `t`.
void PushQuad(std::vector<Vertex>& out, const TexRect& t, const Affine2& m, Vec2 lo, Vec2 hi, float u0, float v0,
              float u1, float v1, bool flipX, bool flipY, uint32_t rgba) {
  auto put = [&](float x, float y, float u, float v) {
    if (flipX) x = -x;
    if (flipY) y = -y;
    Vec2 p = m.Point({x, y});
    out.push_back({p.x, p.y, t.U(u), t.V(v), rgba});
  };
  // Texture rows run from the top: v0 is the top edge.
  put(lo.x, lo.y, u0, v1);
  put(hi.x, lo.y, u1, v1);
  put(hi.x, hi.y, u1, v0);
  put(lo.x, hi.y, u0, v0);
}

// Appends the renderer's quads; returns how many.
int PushSprite(std::vector<Vertex>& out, const TexRect& t, const SpriteRenderer& r) {
  const Sprite& s = *r.sprite;
  if (r.useWorldQuads) {
    for (const SpriteRenderer::WorldQuad& q : r.worldQuads) {
      Color c{r.color.r * q.color.r, r.color.g * q.color.g, r.color.b * q.color.b, r.color.a * q.color.a};
      Affine2 m = Affine2::TRS(q.center, q.rotation, {1, 1});
      Vec2 h = q.size * 0.5f;
      PushQuad(out, t, m, -h, h, 0, 0, 1, 1, r.flipX, r.flipY, PackColor(c));
    }
    return static_cast<int>(r.worldQuads.size());
  }
  const Affine2& m = r.transform()->LocalToWorld();
  uint32_t rgba = PackColor(r.color);
  Vec2 lo = r.localMin(), hi = r.localMax();
  const SpriteBorder& b = s.border();
  if (r.drawMode != SpriteDrawMode::Sliced || b.empty()) {
    PushQuad(out, t, m, lo, hi, 0, 0, 1, 1, r.flipX, r.flipY, rgba);
    return 1;
  }
  // Nine slices: corners keep their size (shrunk evenly when the piece is smaller).
  float ppu = s.pixelsPerUnit();
  float w = hi.x - lo.x, h = hi.y - lo.y;
  float bl = b.left / ppu, br = b.right / ppu, bb = b.bottom / ppu, bt = b.top / ppu;
  float sx = bl + br > w && bl + br > 0 ? w / (bl + br) : 1.0f;
  float sy = bb + bt > h && bb + bt > 0 ? h / (bb + bt) : 1.0f;
  float xs[4] = {lo.x, lo.x + bl * sx, hi.x - br * sx, hi.x};
  float ys[4] = {lo.y, lo.y + bb * sy, hi.y - bt * sy, hi.y};
  float us[4] = {0, b.left / static_cast<float>(s.width()), 1 - b.right / static_cast<float>(s.width()), 1};
  // v from the top: the bottom edge is v = 1.
  float vs[4] = {1, 1 - b.bottom / static_cast<float>(s.height()), b.top / static_cast<float>(s.height()), 0};
  int n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      PushQuad(out, t, m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, us[i], vs[j + 1], us[i + 1], vs[j], r.flipX,
               r.flipY, rgba);
      ++n;
    }
  return n;
}

}  // namespace

void Renderer::Draw(const OrthoCamera& camera, Frame& f) {
  using Kind = Frame::Kind;
  Gpu& g = *gpu_;

  // --- build the frame's vertices and commands
  auto pushMasks = [&](int node, GLint bit) {
    for (const Frame::MaskItem& mi : f.masks) {
      if (mi.node != node) continue;
      const SpriteMask& m = *mi.mask;
      TexRect t = SceneTexture(*m.sprite, false);
      GLuint tex = t.texture;
      int first = static_cast<int>(f.vertices.size() / 4);
      PushQuad(f.vertices, t, m.transform()->LocalToWorld(), m.sprite->localMin(), m.sprite->localMax(), 0, 0, 1, 1,
               false, false, 0xFFFFFFFFu);
      Frame::Command* last = f.commands.empty() ? nullptr : &f.commands.back();
      if (last && last->kind == Kind::Mask && last->texture == tex && last->cutoff == m.alphaCutoff &&
          last->stencilBit == bit) {
        ++last->quadCount;
      } else {
        Frame::Command c{Kind::Mask};
        c.texture = tex;
        c.cutoff = m.alphaCutoff;
        c.stencilBit = bit;
        c.firstQuad = first;
        c.quadCount = 1;
        f.commands.push_back(c);
      }
      ++stats_.masks;
    }
  };
  std::vector<char> groupHasMasks(f.nodes.size(), 0);
  for (const Frame::MaskItem& mi : f.masks)
    if (mi.node >= 0) groupHasMasks[static_cast<size_t>(mi.node)] = 1;
  pushMasks(-1, kGlobalMaskBit);

  int loadedGroup = -1;
  size_t groupMaskCommands = 0, groupMaskCommandsEnd = 0;  // the Mask commands of the loaded group
  for (uint32_t idx : f.order) {
    const Frame::Item& it = f.items[idx];
    const SpriteRenderer& r = *it.renderer;
    if (it.interaction != SpriteMaskInteraction::None) {
      int need = it.node >= 0 && groupHasMasks[static_cast<size_t>(it.node)] ? it.node : -1;
      if (need != loadedGroup) {
        if (loadedGroup >= 0) {
          for (size_t i = groupMaskCommands; i < groupMaskCommandsEnd; ++i) {
            Frame::Command erase = f.commands[i];
            erase.kind = Kind::EraseMask;
            f.commands.push_back(erase);
          }
        }
        groupMaskCommands = f.commands.size();
        if (need >= 0) pushMasks(need, kGroupMaskBit);
        groupMaskCommandsEnd = f.commands.size();
        loadedGroup = need;
      }
    }
    const Material* mat = &r.sharedMaterial();
    TexRect t = SceneTexture(*r.sprite, mat->shader() != ShaderId::Sprite);
    GLuint tex = t.texture;
    int first = static_cast<int>(f.vertices.size() / 4);
    int quads = PushSprite(f.vertices, t, r);
    Frame::Command* last = f.commands.empty() ? nullptr : &f.commands.back();
    if (last && last->kind == Kind::Sprites && last->texture == tex && last->material == mat &&
        last->interaction == it.interaction) {
      last->quadCount += quads;
    } else {
      Frame::Command c{Kind::Sprites};
      c.texture = tex;
      c.material = mat;
      c.interaction = it.interaction;
      c.firstQuad = first;
      c.quadCount = quads;
      f.commands.push_back(c);
    }
    ++stats_.sprites;
  }

  // --- target and fixed state
  int w = camera.pixelWidth(), h = camera.pixelHeight();
  bool toTexture = camera.targetTexture != nullptr;
  if (toTexture) {
    if (!camera.targetTexture->Bind()) return;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glClearStencil(0);
  if (camera.clearFlags == CameraClear::SolidColor) {
    const Color& bg = camera.backgroundColor;
    glClearColor(mathf::Clamp01(bg.r), mathf::Clamp01(bg.g), mathf::Clamp01(bg.b), mathf::Clamp01(bg.a));
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_STENCIL_BUFFER_BIT);
  }
  if (f.commands.empty()) return;

  // A render texture's first row is the top of the view, as for every other texture.
  Bounds2D view = camera.viewBounds();
  float proj[16];
  if (toTexture) Ortho(view.min.x, view.max.x, view.max.y, view.min.y, proj);
  else Ortho(view.min.x, view.max.x, view.min.y, view.max.y, proj);

  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(Vertex)), f.vertices.data(),
               GL_STREAM_DRAW);
  g.EnsureQuads(f.vertices.size() / 4);
  glActiveTexture(GL_TEXTURE0);

  Program* current = nullptr;
  auto use = [&](Program& p) {
    if (current == &p) return;
    current = &p;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.uProj, 1, GL_FALSE, proj);
    glUniform1i(p.uTex, 0);
  };
  auto draw = [&](const Frame::Command& c) {
    glDrawElements(GL_TRIANGLES, c.quadCount * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstQuad) * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
  };
  for (const Frame::Command& c : f.commands) {
    switch (c.kind) {
      case Kind::Mask:
      case Kind::EraseMask:
        use(g.mask);
        glUniform1f(g.mask.uCutoff, c.cutoff);
        glBindTexture(GL_TEXTURE_2D, c.texture);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(static_cast<GLuint>(c.stencilBit));
        glStencilFunc(GL_ALWAYS, c.kind == Kind::Mask ? c.stencilBit : 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        draw(c);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        break;
      case Kind::Sprites: {
        Program& p = g.For(c.material->shader());
        use(p);
        Gpu::SetProperties(p, c.material);
        Gpu::SetTexel(p, c.texture);
        glBindTexture(GL_TEXTURE_2D, c.texture);
        glStencilMask(0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        const GLuint both = kGlobalMaskBit | kGroupMaskBit;
        if (c.interaction == SpriteMaskInteraction::None) {
          glDisable(GL_STENCIL_TEST);
        } else if (c.interaction == SpriteMaskInteraction::VisibleInsideMask) {
          glEnable(GL_STENCIL_TEST);
          glStencilFunc(GL_NOTEQUAL, 0, both);
        } else {
          glEnable(GL_STENCIL_TEST);
          glStencilFunc(GL_EQUAL, 0, both);
        }
        draw(c);
        break;
      }
    }
  }
  glDisable(GL_STENCIL_TEST);
  glStencilMask(0xFF);
  glBindVertexArray(0);
}

// ------------------------------------------------------------------ ImGui

void Renderer::ImGuiUseMaterial(const ImDrawList*, const ImDrawCmd*) {}

ImTextureID Renderer::CreateTextureRGBA(const unsigned char* rgba, int width, int height) {
  if (!drawing() || !rgba || width <= 0 || height <= 0) return nullptr;
  GLuint tex = UploadTexture(rgba, width, height);
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
}

void Renderer::DestroyTexture(ImTextureID texture) {
  GLuint tex = static_cast<GLuint>(reinterpret_cast<intptr_t>(texture));
  if (!tex || !Available()) return;
  ForgetTexture(tex);
  glDeleteTextures(1, &tex);
}

ImTextureID Renderer::SpriteTexture(const Sprite* sprite) {
  if (!sprite || !drawing()) return nullptr;
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(SpriteTextureName(*sprite)));
}

void Renderer::DrawImGui(const ImDrawData* data, RenderTexture* target) {
  if (!data || !EnsureGpu()) return;
  int fbW = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
  int fbH = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
  if (fbW <= 0 || fbH <= 0 || data->CmdListsCount == 0) return;
  Gpu& g = *gpu_;
  bool toTexture = target != nullptr;
  if (toTexture) {
    if (!target->Bind()) return;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
  float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
  float proj[16];
  // ImGui's y runs down; a render texture keeps its top in the first row.
  if (toTexture) Ortho(l, r, t, b, proj);
  else Ortho(l, r, b, t, proj);

  const Material* material = nullptr;
  auto setup = [&] {
    glViewport(0, 0, fbW, fbH);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.imguiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.imguiVbo);
    material = nullptr;
  };
  auto program = [&]() -> Program& {
    Program& p = material ? g.For(material->shader()) : g.sprite;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.uProj, 1, GL_FALSE, proj);
    glUniform1i(p.uTex, 0);
    Gpu::SetProperties(p, material);
    return p;
  };
  setup();
  Program* p = &program();

  ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  const GLenum idxType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd* cmd = &list->CmdBuffer[c];
      if (cmd->UserCallback) {
        if (cmd->UserCallback == ImDrawCallback_ResetRenderState) {
          setup();
          p = &program();
        } else if (cmd->UserCallback == &Renderer::ImGuiUseMaterial) {
          material = static_cast<const Material*>(cmd->UserCallbackData);
          p = &program();
        } else {
          cmd->UserCallback(list, cmd);
        }
        continue;
      }
      float x0 = (cmd->ClipRect.x - off.x) * scale.x, y0 = (cmd->ClipRect.y - off.y) * scale.y;
      float x1 = (cmd->ClipRect.z - off.x) * scale.x, y1 = (cmd->ClipRect.w - off.y) * scale.y;
      x0 = std::max(x0, 0.0f);
      y0 = std::max(y0, 0.0f);
      x1 = std::min(x1, static_cast<float>(fbW));
      y1 = std::min(y1, static_cast<float>(fbH));
      if (x1 <= x0 || y1 <= y0) continue;
      GLint sy = toTexture ? static_cast<GLint>(y0) : static_cast<GLint>(static_cast<float>(fbH) - y1);
      glScissor(static_cast<GLint>(x0), sy, static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      GLuint tex = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd->GetTexID()));
      Gpu::SetTexel(*p, tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd->ElemCount), idxType,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(cmd->IdxOffset) * sizeof(ImDrawIdx)),
                               static_cast<GLint>(cmd->VtxOffset));
      ++stats_.imguiDrawCalls;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ry
