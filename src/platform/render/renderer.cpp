#include "platform/render/renderer.h"

#include <algorithm>
#include <chrono>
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
#include "platform/render/window.h"

namespace ry {

using namespace gl;

namespace {

bool headlessMode = false;

// ImDrawVert's fields and order, plus the mask bits the sprite looks at (0 for none), so
// both paths share the shaders.
struct MaskRef {
  uint32_t bits = 0;   // the mask bits looked at (0: none) or, for a mask, the bit it sets
  uint32_t layer = 0;  // the mask picture's layer, plus kShowInside
};
struct Vertex {
  float pos[2], uv[2];
  uint32_t col;
  MaskRef mask;
};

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

// Masks are drawn, before the sprites, as bits into layers of a picture of their own (one
// unsigned integer per pixel, the size of the target). Along the drawing order, each
// sorting group whose masks are in use owns a bit of a layer, and groups whose boxes are
// apart share one; masks outside any group set bit 0 of every layer. When a layer's bits
// run out where a group needs one, the next layer starts. A sprite carries in its
// vertices the layer and bits it looks at and whether it shows inside or outside them, so
// sprites that meet masks batch with the sprites around them.
//
// WebGL 2 has no logic operations to OR bits with, so there a layer is four slices of
// colour (16 channels, one bit each) that the masks are drawn into all at once with MAX
// blending, which ORs ones and zeros alike: 16 bits a layer instead of 32.
constexpr int kMaskSlices = RY_GL_ES ? 4 : 1;  // picture slices per layer
constexpr uint32_t kGlobalMaskBit = 1u;        // masks outside any sorting group
constexpr uint32_t kGroupMaskBits = RY_GL_ES ? 0x0000FFFEu : 0xFFFFFFFEu;  // one per group with masks
constexpr uint32_t kShowInside = 0x80000000u;     // in MaskRef::layer: shown where a bit is set
constexpr uint32_t kLeftOut = 0xFFFFFFFFu;        // in MaskRef::layer: not drawn this frame

const char* kVertexShader = RY_GLSL_HEADER R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in uvec2 aMask;
uniform mat4 uProj;
out vec2 vUV;
out vec4 vColor;
flat out uvec2 vMask;
void main() {
  vUV = aUV;
  vColor = aColor;
  vMask = aMask;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// The mask test every scene fragment makes: a sprite that meets masks is drawn only inside
// (or only outside) the mask bits it looks at.
#if RY_GL_ES
// The layer's bits gathered from its four slices of colour channels.
#define RY_MASK_BITS                                                                     \
  "uniform sampler2DArray uMasks;\n"                                                     \
  "uint MaskBits(ivec2 xy, int layer) {\n"                                               \
  "  uint bits = 0u;\n"                                                                  \
  "  for (int k = 0; k < 4; ++k) {\n"                                                    \
  "    uvec4 c = uvec4(texelFetch(uMasks, ivec3(xy, layer * 4 + k), 0) + 0.5);\n"        \
  "    bits |= (c.r | (c.g << 1) | (c.b << 2) | (c.a << 3)) << uint(4 * k);\n"           \
  "  }\n"                                                                                \
  "  return bits;\n"                                                                     \
  "}\n"
#else
#define RY_MASK_BITS                                                                     \
  "uniform usampler2DArray uMasks;\n"                                                    \
  "uint MaskBits(ivec2 xy, int layer) { return texelFetch(uMasks, ivec3(xy, layer), 0).r; }\n"
#endif
#define RY_MASK_TEST                                                                     \
  "flat in uvec2 vMask;\n"                                                               \
  RY_MASK_BITS                                                                           \
  "bool MaskHides() {\n"                                                                 \
  "  if (vMask.x == 0u) return false;\n"                                                 \
  "  int layer = int(vMask.y & 0x7FFFFFFFu);\n"                                          \
  "  bool covered = (MaskBits(ivec2(gl_FragCoord.xy), layer) & vMask.x) != 0u;\n"        \
  "  return covered != ((vMask.y & 0x80000000u) != 0u);\n"                               \
  "}\n"

const char* kSpriteShader = RY_GLSL_HEADER RY_MASK_TEST R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
  if (MaskHides()) discard;
  oColor = texture(uTex, vUV) * vColor;
}
)";

// Writes the mask's bit where the mask sprite is opaque enough (the target ORs it in): one
// unsigned integer, or in WebGL 2 a channel of one of four colour buffers.
#if RY_GL_ES
#define RY_MASK_OUTPUT                                                                   \
  "layout(location = 0) out vec4 oBits0;\n"                                              \
  "layout(location = 1) out vec4 oBits1;\n"                                              \
  "layout(location = 2) out vec4 oBits2;\n"                                              \
  "layout(location = 3) out vec4 oBits3;\n"                                              \
  "vec4 Channels(uint b) { return vec4(uvec4(b, b >> 1, b >> 2, b >> 3) & 1u); }\n"      \
  "void WriteBits(uint b) {\n"                                                           \
  "  oBits0 = Channels(b);\n"                                                            \
  "  oBits1 = Channels(b >> 4);\n"                                                       \
  "  oBits2 = Channels(b >> 8);\n"                                                       \
  "  oBits3 = Channels(b >> 12);\n"                                                      \
  "}\n"
#else
#define RY_MASK_OUTPUT \
  "out uvec4 oBits;\n" \
  "void WriteBits(uint b) { oBits = uvec4(b, 0u, 0u, 0u); }\n"
#endif
const char* kMaskShader = RY_GLSL_HEADER RY_MASK_OUTPUT R"(
in vec2 vUV;
in vec4 vColor;
flat in uvec2 vMask;
uniform sampler2D uTex;
uniform float uCutoff;
void main() {
  if (texture(uTex, vUV).a <= uCutoff) discard;
  WriteBits(vMask.x);
}
)";

// The sprite with an outline where a transparent pixel has an opaque neighbour.
const char* kOutlineShader = RY_GLSL_HEADER RY_MASK_TEST R"(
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
  if (MaskHides()) discard;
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
#undef RY_MASK_TEST
#undef RY_MASK_BITS
#undef RY_MASK_OUTPUT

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
  GLint uProj = -1, uTex = -1, uTexel = -1, uCutoff = -1, uMasks = -1;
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
    uMasks = glGetUniformLocation(id, "uMasks");
    // Samplers of different kinds never share a unit: pictures on 0, mask bits on 1.
    glUseProgram(id);
    if (uTex >= 0) glUniform1i(uTex, 0);
    if (uMasks >= 0) glUniform1i(uMasks, 1);
    glUseProgram(0);
    return true;
  }
  GLint Property(const std::string& name) {
    auto it = properties.find(name);
    if (it == properties.end()) it = properties.emplace(name, glGetUniformLocation(id, name.c_str())).first;
    return it->second;
  }
};

}  // namespace

// A map from objects to small values for one frame: open addressing over a table that is
// never freed, emptied by moving to the next frame's stamp (no per-entry allocation).
template <class V>
class FrameMap {
 public:
  void Clear(size_t expected) {
    if (++stamp_ == 0) {  // the stamp wrapped: wipe for real
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
    size_ = 0;
    size_t want = 16;
    while (want < expected * 2) want *= 2;
    if (want > slots_.size()) Rehash(want);
  }
  bool empty() const { return size_ == 0; }
  // Null when absent.
  V* Find(const void* key) {
    for (size_t i = Hash(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.stamp != stamp_) return nullptr;
      if (s.key == key) return &s.value;
    }
  }
  // Inserts or overwrites; returns the value and whether it was new.
  std::pair<V*, bool> Put(const void* key, const V& value) {
    if ((size_ + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
    for (size_t i = Hash(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.stamp != stamp_) {
        s = {key, value, stamp_};
        ++size_;
        return {&s.value, true};
      }
      if (s.key == key) return {&s.value, false};
    }
  }

 private:
  struct Slot {
    const void* key = nullptr;
    V value{};
    uint32_t stamp = 0;
  };
  size_t Hash(const void* key) const {
    auto k = reinterpret_cast<uintptr_t>(key);
    k ^= k >> 17;
    k *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(k >> 20) & mask_;
  }
  void Rehash(size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    uint32_t live = stamp_;
    size_ = 0;
    for (const Slot& s : old)
      if (s.stamp == live) Put(s.key, s.value);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0, size_ = 0;
  uint32_t stamp_ = 0;
};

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
    // plain drawing.
    SpriteMaskInteraction interaction;
    Bounds2D bounds;
  };
  struct MaskItem {
    SpriteMask* mask;
    int node;
    Bounds2D bounds;
  };
  // A batch of sprite quads.
  struct Command {
    GLuint texture = 0;
    const Material* material = nullptr;
    int firstQuad = 0, quadCount = 0;
  };
  // One layer of the mask picture: the groups holding a bit in it, and the box of the
  // sprites that look at it (all of it that must be cleared).
  struct MaskPass {
    std::vector<std::pair<int, uint32_t>> groups;  // node, its bit
    Bounds2D read;
    bool anyRead = false;
    size_t firstDraw = 0, drawCount = 0;  // into maskDraws
  };
  struct MaskDraw {
    GLuint texture = 0;
    float cutoff = 0;
    int firstQuad = 0, quadCount = 0;
  };

  std::vector<GroupNode> nodes;
  FrameMap<int> nodeOf;
  FrameMap<SortingGroup*> groupOf;
  std::vector<KeyPart> keys;
  std::vector<Item> items;
  std::vector<uint32_t> order;
  std::vector<MaskItem> masks;
  std::vector<Bounds2D> globalMaskBounds;
  std::vector<std::vector<Bounds2D>> maskBoundsByNode;
  std::vector<Vertex> vertices;
  std::vector<Command> commands;
  std::vector<MaskPass> passes;
  std::vector<MaskDraw> maskDraws;
  // Per node: whether masks work in it, and the box of its masks and the masked
  // renderers that look at them (groups whose boxes do not meet may share a bit).
  std::vector<char> nodeHasMasks;
  std::vector<Bounds2D> footprint;
  std::vector<int> nodeBitPass;  // the pass in which the node holds a bit, -1 for none
  std::vector<uint32_t> nodeBit;
  std::vector<uint32_t> cellBits;  // bits in use per screen cell in the current pass
  std::vector<MaskRef> orderMask;  // per place in `order`: the layer and bits it looks at
  std::vector<int> maskOrder;
  struct MaskEntry {
    const SpriteMask* mask;
    TexRect tex;
    uint32_t bit;
  };
  std::vector<MaskEntry> maskEntries;
  std::vector<int> chain;
  std::vector<const GameObject*> path;
  std::vector<SpriteRenderer*> subjectRenderers;  // what a camera filming one object sees
  std::vector<SpriteMask*> subjectMasks;

  void Reset() {
    nodes.clear();
    keys.clear();
    items.clear();
    order.clear();
    masks.clear();
    vertices.clear();
    commands.clear();
    passes.clear();
    maskDraws.clear();
  }

  // The live groups by the object they sit on, for NodeOf.
  void IndexGroups() {
    groupOf.Clear(SortingGroup::LiveCount());
    nodeOf.Clear(SpriteRenderer::Live().size() + SpriteMask::Live().size());
    for (SortingGroup* g : SortingGroup::Live()) {
      auto [value, fresh] = groupOf.Put(g->gameObject(), g);
      if (!fresh) *value = nullptr;  // two on one object: NodeOf takes the first in its list
    }
  }

  // The innermost active sorting group over an object, as a node; memoised per frame.
  int NodeOf(const GameObject* go) {
    if (groupOf.empty()) return -1;
    path.clear();
    int found = -1;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
      if (const int* known = nodeOf.Find(t->gameObject())) {
        found = *known;
        break;
      }
      path.push_back(t->gameObject());
    }
    for (size_t i = path.size(); i-- > 0;) {
      if (SortingGroup** g = groupOf.Find(path[i])) {
        SortingGroup* group = *g;
        if (!group)
          for (auto& c : path[i]->components())
            if (auto* sg = dynamic_cast<SortingGroup*>(c.get()); sg && sg->isActiveAndEnabled()) {
              group = sg;
              break;
            }
        nodes.push_back({group, found});
        found = static_cast<int>(nodes.size()) - 1;
      }
      nodeOf.Put(path[i], found);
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
  // Whether any mask (in view) works on renderers in `node`.
  bool AnyMaskIn(int node) const {
    if (!globalMaskBounds.empty()) return true;
    return node >= 0 && static_cast<size_t>(node) < maskBoundsByNode.size() &&
           !maskBoundsByNode[static_cast<size_t>(node)].empty();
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

  void AddItem(SpriteRenderer* r, int node, SpriteMaskInteraction interaction, const Bounds2D& b) {
    Item it{r, node, static_cast<uint32_t>(keys.size()), 0, interaction, b};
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

// Whether the camera draws the object's layer at all (no placement needed).
bool Films(const OrthoCamera& cam, const GameObject* go) {
  return &go->scene() == &cam.gameObject()->scene() && (cam.cullingMask & Layers::Bit(go->layer()));
}

// Whether a box of a filmed object lies in the view, between the clip planes.
bool InView(const OrthoCamera& cam, const Bounds2D& view, float camZ, const GameObject* go, const Bounds2D& b) {
  float d = go->transform()->position().z - camZ;
  if (d < cam.nearClipPlane || d > cam.farClipPlane) return false;
  return view.Intersects(b);
}

}  // namespace

void Renderer::Collect(const OrthoCamera& cam, Frame& f) const {
  f.Reset();
  f.IndexGroups();
  Bounds2D view = cam.viewBounds();
  float camZ = cam.transform()->position().z;
  // A camera filming one object alone looks only below it.
  const std::vector<SpriteMask*>* liveMasks = &SpriteMask::Live();
  const std::vector<SpriteRenderer*>* liveRenderers = &SpriteRenderer::Live();
  if (cam.filmsOnlySubject()) {
    f.subjectMasks.clear();
    f.subjectRenderers.clear();
    if (GameObject* subject = cam.subject(); subject && subject->activeInHierarchy()) {
      subject->ForEachInHierarchy([&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (auto& c : go->components()) {
          if (!c->enabled()) continue;
          if (auto* r = dynamic_cast<SpriteRenderer*>(c.get())) f.subjectRenderers.push_back(r);
          else if (auto* m = dynamic_cast<SpriteMask*>(c.get())) f.subjectMasks.push_back(m);
        }
      });
    }
    liveMasks = &f.subjectMasks;
    liveRenderers = &f.subjectRenderers;
  }
  for (size_t i = 0; i < liveMasks->size(); ++i) {
    if (i + 16 < liveMasks->size()) __builtin_prefetch((*liveMasks)[i + 16]);
    SpriteMask* m = (*liveMasks)[i];
    if (!m->sprite) continue;
    Bounds2D b = m->bounds();
    if (!Films(cam, m->gameObject()) || !InView(cam, view, camZ, m->gameObject(), b)) continue;
    f.masks.push_back({m, f.NodeOf(m->gameObject()), b});
  }
  std::sort(f.masks.begin(), f.masks.end(),
            [](const Frame::MaskItem& a, const Frame::MaskItem& b) { return a.mask->serial() < b.mask->serial(); });
  f.IndexMasks();
  const std::vector<SpriteRenderer*>& candidates = *liveRenderers;
  const size_t count = candidates.size();
  for (size_t i = 0; i < count; ++i) {
    // Renderers lie all over memory: ask for the ones a few steps ahead, and for their
    // objects once those have come in, so the checks below rarely wait for memory.
    if (i + 32 < count) {
      const char* ahead = reinterpret_cast<const char*>(candidates[i + 32]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    if (i + 16 < count) __builtin_prefetch(candidates[i + 16]->gameObject());
    SpriteRenderer* r = candidates[i];
    // Nothing to see: no sprite, no particles, or fully transparent (the pose skeleton).
    if (!r->sprite || (r->useWorldQuads && r->worldQuads.empty()) || r->color.a <= 0) continue;
    const GameObject* go = r->gameObject();
    if (!Films(cam, go)) continue;
    SpriteMaskInteraction interaction = r->maskInteraction;
    int node = -2;  // not looked up yet
    if (interaction == SpriteMaskInteraction::VisibleInsideMask && !f.AnyMaskIn(node = f.NodeOf(go)))
      continue;  // a layer no mask could reveal: not even placed
    Bounds2D b = r->bounds();
    if (!InView(cam, view, camZ, go, b)) continue;
    if (node == -2) node = f.NodeOf(go);
    if (interaction != SpriteMaskInteraction::None && !f.MaskReaches(node, b)) {
      // Inside-mask drawing that no mask reveals (the wound layers of an unhurt body part)
      // shows nothing: left out. Outside-mask drawing with no mask over it is plain.
      if (interaction == SpriteMaskInteraction::VisibleInsideMask) continue;
      interaction = SpriteMaskInteraction::None;
    }
    f.AddItem(r, node, interaction, b);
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

namespace {

// The picture the masks are drawn into: layers of one unsigned integer of mask bits per pixel.
struct MaskTarget {
  GLuint fbo = 0, texture = 0;
  int width = 0, height = 0, layers = 0;
  bool ok = false;

  bool Make(int w, int h, int n) {
    Destroy();
    width = w;
    height = h;
    layers = n;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
#if RY_GL_ES
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w, h, n * kMaskSlices, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R32UI, w, h, n, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
#endif
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glGenFramebuffers(1, &fbo);
    Bind(0);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok)
      Log::Error("renderer: the " + std::to_string(w) + "x" + std::to_string(h) +
                 " mask picture was refused by the GPU; sprites inside masks will not show");
    return ok;
  }
  // Draws go into that layer (its slices).
  void Bind(int layer) const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    for (int k = 0; k < kMaskSlices; ++k)
      glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + k, texture, 0, layer * kMaskSlices + k);
#if RY_GL_ES
    const GLenum buffers[kMaskSlices] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                         GL_COLOR_ATTACHMENT3};
    glDrawBuffers(kMaskSlices, buffers);
#endif
  }
  // Zeroes the layer bound, within the scissor box.
  static void Clear() {
#if RY_GL_ES
    const GLfloat zero[4] = {0, 0, 0, 0};
    for (int k = 0; k < kMaskSlices; ++k) glClearBufferfv(GL_COLOR, k, zero);
#else
    const GLuint zero[4] = {0, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 0, zero);
#endif
  }
  void Destroy() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    fbo = texture = 0;
    ok = false;
  }
};

}  // namespace


struct Renderer::Gpu {
  uint32_t generation = 0;
  bool ok = false;
  Program sprite, outline, mask;
  GLuint vao = 0, vbo = 0, ebo = 0;
  size_t quadCapacity = 0;
  GLuint imguiVao = 0, imguiVbo = 0, imguiEbo = 0;
  std::vector<std::unique_ptr<MaskTarget>> maskTargets;
  int maxMaskLayers = 256;

  Program& For(ShaderId id) { return id == ShaderId::Outline ? outline : sprite; }

  template <class V>
  static void Layout(bool withMask) {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, col)));
    if (withMask) {
      glEnableVertexAttribArray(3);
      glVertexAttribIPointer(3, 2, GL_UNSIGNED_INT, sizeof(V), reinterpret_cast<void*>(offsetof(Vertex, mask)));
    }
  }

  // The mask picture for a target of that size with at least `layers` layers, made on
  // first use (it binds its framebuffer then); null when refused.
  MaskTarget* MaskTargetFor(int w, int h, int layers) {
    MaskTarget* t = nullptr;
    for (auto& m : maskTargets)
      if (m->width == w && m->height == h) t = m.get();
    if (!t) {
      // A few sizes are kept (the window and the previews); the oldest goes when a new one comes.
      constexpr size_t kKept = 4;
      if (maskTargets.size() >= kKept) {
        maskTargets.front()->Destroy();
        maskTargets.erase(maskTargets.begin());
      }
      maskTargets.push_back(std::make_unique<MaskTarget>());
      t = maskTargets.back().get();
    } else if (t->layers >= layers) {
      return t->ok ? t : nullptr;
    }
    return t->Make(w, h, layers) ? t : nullptr;
  }

  bool Create() {
    generation = Generation();
    std::string log;
    ok = sprite.Build(kSpriteShader, &log) && outline.Build(kOutlineShader, &log) && mask.Build(kMaskShader, &log);
    if (!ok) {
      Log::Error("renderer: shader failed: " + log);
      return false;
    }
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxMaskLayers);
    maxMaskLayers /= kMaskSlices;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ebo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    Layout<Vertex>(true);
    glGenVertexArrays(1, &imguiVao);
    glGenBuffers(1, &imguiVbo);
    glGenBuffers(1, &imguiEbo);
    glBindVertexArray(imguiVao);
    glBindBuffer(GL_ARRAY_BUFFER, imguiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, imguiEbo);
    Layout<ImDrawVert>(false);
    glBindVertexArray(0);
    return true;
  }

  void Destroy() {
    if (generation != Generation() || !Available()) return;  // gone with its context
    for (Program* p : {&sprite, &outline, &mask})
      if (p->id) glDeleteProgram(p->id);
    for (auto& t : maskTargets) t->Destroy();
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
bool Renderer::SupportsVertexOffset() { return !RY_GL_ES; }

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
  Window::ShowWaitingFrame();  // the last frame goes up before this one is drawn
  const auto start = std::chrono::steady_clock::now();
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
  stats_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Renderer::RenderCamera(OrthoCamera& camera) {
  if (!EnsureGpu()) return;
  const auto start = std::chrono::steady_clock::now();
  Collect(camera, *frame_);
  stats_.collectMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  Draw(camera, *frame_);
  ++stats_.cameras;
}

namespace {

// u and v in the sprite's own 0..1 texture space, placed into `t`.
void PushQuad(std::vector<Vertex>& out, const TexRect& t, const Affine2& m, Vec2 lo, Vec2 hi, float u0, float v0,
              float u1, float v1, bool flipX, bool flipY, uint32_t rgba, MaskRef mask) {
  auto put = [&](float x, float y, float u, float v) {
    if (flipX) x = -x;
    if (flipY) y = -y;
    Vec2 p = m.Point({x, y});
    out.push_back({{p.x, p.y}, {t.U(u), t.V(v)}, rgba, mask});
  };
  // Texture rows run from the top: v0 is the top edge.
  put(lo.x, lo.y, u0, v1);
  put(hi.x, lo.y, u1, v1);
  put(hi.x, hi.y, u1, v0);
  put(lo.x, hi.y, u0, v0);
}

// Appends the renderer's quads; returns how many.
int PushSprite(std::vector<Vertex>& out, const TexRect& t, const SpriteRenderer& r, MaskRef mask) {
  const Sprite& s = *r.sprite;
  if (r.useWorldQuads) {
    for (const SpriteRenderer::WorldQuad& q : r.worldQuads) {
      Color c{r.color.r * q.color.r, r.color.g * q.color.g, r.color.b * q.color.b, r.color.a * q.color.a};
      Affine2 m = Affine2::TRS(q.center, q.rotation, {1, 1});
      Vec2 h = q.size * 0.5f;
      PushQuad(out, t, m, -h, h, 0, 0, 1, 1, r.flipX, r.flipY, PackColor(c), mask);
    }
    return static_cast<int>(r.worldQuads.size());
  }
  const Affine2& m = r.transform()->LocalToWorld();
  uint32_t rgba = PackColor(r.color);
  Vec2 lo = r.localMin(), hi = r.localMax();
  const SpriteBorder& b = s.border();
  if (r.drawMode != SpriteDrawMode::Sliced || b.empty()) {
    PushQuad(out, t, m, lo, hi, 0, 0, 1, 1, r.flipX, r.flipY, rgba, mask);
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
               r.flipY, rgba, mask);
      ++n;
    }
  return n;
}

// The screen cells (kCellPixels square) a world box touches, with a pixel to spare, so
// that boxes in cells of their own share no pixel.
constexpr int kCellPixels = 16;
struct CellGrid {
  int cols = 0, rows = 0;
  float x0 = 0, y0 = 0, perUnitX = 1, perUnitY = 1;  // world to pixels

  CellGrid(const Bounds2D& view, int w, int h)
      : cols((w + kCellPixels - 1) / kCellPixels),
        rows((h + kCellPixels - 1) / kCellPixels),
        x0(view.min.x),
        y0(view.min.y),
        perUnitX(static_cast<float>(w) / std::max(view.size().x, 1e-6f)),
        perUnitY(static_cast<float>(h) / std::max(view.size().y, 1e-6f)) {}
  size_t size() const { return static_cast<size_t>(cols) * static_cast<size_t>(rows); }
  // Calls f(cell index) for every cell the box touches.
  template <class F>
  void ForCells(const Bounds2D& b, F f) const {
    auto cell = [](float px, int n) {
      return std::clamp(static_cast<int>(std::floor(px / kCellPixels)), 0, n - 1);
    };
    int cx0 = cell((b.min.x - x0) * perUnitX - 1, cols), cx1 = cell((b.max.x - x0) * perUnitX + 1, cols);
    int cy0 = cell((b.min.y - y0) * perUnitY - 1, rows), cy1 = cell((b.max.y - y0) * perUnitY + 1, rows);
    for (int y = cy0; y <= cy1; ++y)
      for (int x = cx0; x <= cx1; ++x) f(static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x));
  }
};

}  // namespace

void Renderer::Draw(const OrthoCamera& camera, Frame& f) {
  Gpu& g = *gpu_;
  const int w = camera.pixelWidth(), h = camera.pixelHeight();
  const Bounds2D view = camera.viewBounds();
  const bool toTexture = camera.targetTexture != nullptr;

  AssignMaskBits(camera, f);
  if (f.order.empty() && camera.clearFlags != CameraClear::SolidColor) return;

  // A render texture's first row is the top of the view, as for every other texture.
  float proj[16];
  if (toTexture) Ortho(view.min.x, view.max.x, view.max.y, view.min.y, proj);
  else Ortho(view.min.x, view.max.x, view.min.y, view.max.y, proj);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  Program* current = nullptr;
  auto use = [&](Program& p) {
    if (current == &p) return;
    current = &p;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.uProj, 1, GL_FALSE, proj);
  };
  auto draw = [&](int firstQuad, int quadCount) {
    glDrawElements(GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(firstQuad) * 6 * sizeof(uint32_t)));
    ++stats_.drawCalls;
  };
  auto upload = [&] {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(Vertex)), f.vertices.data(),
                 GL_STREAM_DRAW);
    g.EnsureQuads(f.vertices.size() / 4);
  };

  // --- the mask picture first, each layer cleared where it is read. It is sent off to be
  // drawn at once, so that it is done by the time the sprites read it.
  MaskTarget* masks = nullptr;
  if (!f.passes.empty()) {
    glActiveTexture(GL_TEXTURE1);  // not sampled while drawn into
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glActiveTexture(GL_TEXTURE0);
    masks = g.MaskTargetFor(w, h, static_cast<int>(f.passes.size()));
  }
  if (masks) {
    BuildMaskQuads(f);
    upload();
#if RY_GL_ES
    glEnable(GL_BLEND);
    glBlendEquation(GL_MAX);  // ones and zeros: the bits are ORed in
#else
    glDisable(GL_BLEND);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_OR);
#endif
    glEnable(GL_SCISSOR_TEST);
    use(g.mask);
    const float sx = static_cast<float>(w) / std::max(view.size().x, 1e-6f);
    const float sy = static_cast<float>(h) / std::max(view.size().y, 1e-6f);
    for (size_t layer = 0; layer < f.passes.size(); ++layer) {
      const Frame::MaskPass& p = f.passes[layer];
      masks->Bind(static_cast<int>(layer));
      // The read box in the layer's pixels (rows from the bottom, or from the top for a
      // render texture, as the sprites land), a pixel to spare.
      int x0 = static_cast<int>(std::floor((p.read.min.x - view.min.x) * sx)) - 1;
      int x1 = static_cast<int>(std::ceil((p.read.max.x - view.min.x) * sx)) + 1;
      float lo = toTexture ? view.max.y - p.read.max.y : p.read.min.y - view.min.y;
      float hi = toTexture ? view.max.y - p.read.min.y : p.read.max.y - view.min.y;
      int y0 = static_cast<int>(std::floor(lo * sy)) - 1, y1 = static_cast<int>(std::ceil(hi * sy)) + 1;
      x0 = std::clamp(x0, 0, w);
      x1 = std::clamp(x1, 0, w);
      y0 = std::clamp(y0, 0, h);
      y1 = std::clamp(y1, 0, h);
      glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
      MaskTarget::Clear();
      for (size_t i = p.firstDraw; i < p.firstDraw + p.drawCount; ++i) {
        const Frame::MaskDraw& d = f.maskDraws[i];
        glUniform1f(g.mask.uCutoff, d.cutoff);
        glBindTexture(GL_TEXTURE_2D, d.texture);
        draw(d.firstQuad, d.quadCount);
      }
    }
    glDisable(GL_SCISSOR_TEST);
#if RY_GL_ES
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_BLEND);
#else
    glDisable(GL_COLOR_LOGIC_OP);
#endif
    glFlush();
  }

  // --- the sprites' quads, while the masks are drawn
  f.vertices.clear();
  for (size_t i = 0; i < f.order.size(); ++i) {
    const Frame::Item& it = f.items[f.order[i]];
    const MaskRef& mask = f.orderMask[i];
    if (mask.layer == kLeftOut) continue;
    // Without a mask picture, what shows inside masks shows nowhere; the rest is plain.
    if (!masks && mask.bits && (mask.layer & kShowInside)) continue;
    const SpriteRenderer& r = *it.renderer;
    const Material* mat = &r.sharedMaterial();
    TexRect t = SceneTexture(*r.sprite, mat->shader() != ShaderId::Sprite);
    int first = static_cast<int>(f.vertices.size() / 4);
    int quads = PushSprite(f.vertices, t, r, masks ? mask : MaskRef{});
    Frame::Command* last = f.commands.empty() ? nullptr : &f.commands.back();
    if (last && last->texture == t.texture && last->material == mat) {
      last->quadCount += quads;
    } else {
      f.commands.push_back({t.texture, mat, first, quads});
    }
    ++stats_.sprites;
  }
  if (!f.vertices.empty()) upload();

  // --- the target (made on first use, binding its own texture)
  if (toTexture) {
    if (!camera.targetTexture->Bind()) return;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (camera.clearFlags == CameraClear::SolidColor) {
    const Color& bg = camera.backgroundColor;
    glClearColor(mathf::Clamp01(bg.r), mathf::Clamp01(bg.g), mathf::Clamp01(bg.b), mathf::Clamp01(bg.a));
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (masks) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, masks->texture);
    glActiveTexture(GL_TEXTURE0);
  }
  GLuint bound = 0;
  for (const Frame::Command& c : f.commands) {
    Program& p = g.For(c.material->shader());
    use(p);
    Gpu::SetProperties(p, c.material);
    Gpu::SetTexel(p, c.texture);
    if (bound != c.texture) glBindTexture(GL_TEXTURE_2D, bound = c.texture);
    draw(c.firstQuad, c.quadCount);
  }
  if (masks) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glActiveTexture(GL_TEXTURE0);
  }
  glBindVertexArray(0);
}

void Renderer::AssignMaskBits(const OrthoCamera& camera, Frame& f) {
  const int w = camera.pixelWidth(), h = camera.pixelHeight();
  const Bounds2D view = camera.viewBounds();
  // --- where each group's masks work: its masks and the masked renderers looking at them
  const size_t nodeCount = f.nodes.size();
  f.nodeHasMasks.assign(nodeCount, 0);
  f.footprint.assign(nodeCount, {});
  f.nodeBitPass.assign(nodeCount, -1);
  f.nodeBit.assign(nodeCount, 0);
  f.orderMask.assign(f.order.size(), {});
  auto grow = [](Bounds2D& box, const Bounds2D& b) {
    box.Encapsulate(b.min);
    box.Encapsulate(b.max);
  };
  for (const Frame::MaskItem& mi : f.masks) {
    if (mi.node < 0) continue;
    size_t n = static_cast<size_t>(mi.node);
    if (!f.nodeHasMasks[n]) f.footprint[n] = mi.bounds;
    else grow(f.footprint[n], mi.bounds);
    f.nodeHasMasks[n] = 1;
  }
  bool anyMasked = false;
  for (const Frame::Item& it : f.items) {
    if (it.interaction == SpriteMaskInteraction::None) continue;
    anyMasked = true;
    if (it.node >= 0 && f.nodeHasMasks[static_cast<size_t>(it.node)])
      grow(f.footprint[static_cast<size_t>(it.node)], it.bounds);
  }
  if (!anyMasked) return;

  // --- along the drawing order, a bit of the open layer for each group as it is needed
  CellGrid grid(view, w, h);
  f.cellBits.assign(grid.size(), 0);
  const int maxPasses = gpu_ ? std::max(1, gpu_->maxMaskLayers) : 256;
  bool overflowed = false;
  auto openPass = [&] {
    if (static_cast<int>(f.passes.size()) >= maxPasses) return false;
    f.passes.emplace_back();
    std::fill(f.cellBits.begin(), f.cellBits.end(), 0u);
    return true;
  };
  // A bit no group near the box holds in the open layer; 0 when all are taken there.
  auto freeBit = [&](const Bounds2D& b) {
    uint32_t used = 0;
    grid.ForCells(b, [&](size_t c) { used |= f.cellBits[c]; });
    uint32_t free = ~used & kGroupMaskBits;
    return free & (~free + 1);  // the lowest
  };
  for (size_t i = 0; i < f.order.size(); ++i) {
    const Frame::Item& it = f.items[f.order[i]];
    if (it.interaction == SpriteMaskInteraction::None) continue;
    bool ok = !f.passes.empty() || openPass();
    uint32_t bits = kGlobalMaskBit;
    if (ok && it.node >= 0 && f.nodeHasMasks[static_cast<size_t>(it.node)]) {
      size_t n = static_cast<size_t>(it.node);
      int pass = static_cast<int>(f.passes.size()) - 1;
      if (f.nodeBitPass[n] != pass) {
        uint32_t bit = freeBit(f.footprint[n]);
        if (!bit && (ok = openPass())) bit = freeBit(f.footprint[n]);
        if (ok) {
          grid.ForCells(f.footprint[n], [&](size_t c) { f.cellBits[c] |= bit; });
          f.nodeBitPass[n] = static_cast<int>(f.passes.size()) - 1;
          f.nodeBit[n] = bit;
          f.passes.back().groups.push_back({it.node, bit});
        }
      }
      bits |= f.nodeBit[n];
    }
    const bool inside = it.interaction == SpriteMaskInteraction::VisibleInsideMask;
    if (!ok) {
      // More groups with masks in one spot than the mask picture has layers for: the
      // rest draw as if no mask reached them.
      overflowed = true;
      if (inside) f.orderMask[i].layer = kLeftOut;
      continue;
    }
    Frame::MaskPass& p = f.passes.back();
    if (!p.anyRead) p.read = it.bounds;
    else grow(p.read, it.bounds);
    p.anyRead = true;
    f.orderMask[i] = {bits, static_cast<uint32_t>(f.passes.size() - 1) | (inside ? kShowInside : 0u)};
  }
  if (overflowed && !maskOverflowReported_) {
    maskOverflowReported_ = true;
    Log::Warning("renderer: more sprite masks overlap than the mask picture has layers for (" +
                 std::to_string(maxPasses) + "); some masked sprites are drawn as if unmasked");
  }
}

// Each layer's masks into the vertex buffer, one draw per picture.
void Renderer::BuildMaskQuads(Frame& f) {
  f.vertices.clear();
  std::vector<int>& byNode = f.maskOrder;  // mask indices, grouped by node
  byNode.resize(f.masks.size());
  for (size_t i = 0; i < byNode.size(); ++i) byNode[i] = static_cast<int>(i);
  auto nodeOf = [&](int i) { return f.masks[static_cast<size_t>(i)].node; };
  std::stable_sort(byNode.begin(), byNode.end(), [&](int a, int b) { return nodeOf(a) < nodeOf(b); });
  using Entry = Frame::MaskEntry;
  std::vector<Entry>& entries = f.maskEntries;
  for (Frame::MaskPass& p : f.passes) {
    entries.clear();
    auto add = [&](int node, uint32_t bit) {
      auto lo = std::lower_bound(byNode.begin(), byNode.end(), node, [&](int i, int n) { return nodeOf(i) < n; });
      for (auto i = lo; i != byNode.end() && nodeOf(*i) == node; ++i) {
        const SpriteMask* m = f.masks[static_cast<size_t>(*i)].mask;
        entries.push_back({m, SceneTexture(*m->sprite, false), bit});
      }
    };
    add(-1, kGlobalMaskBit);
    for (auto [node, bit] : p.groups) add(node, bit);
    // Bits are ORed in, so the order means nothing: by picture, for fewer draws.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.tex.texture != b.tex.texture) return a.tex.texture < b.tex.texture;
      return a.mask->alphaCutoff < b.mask->alphaCutoff;
    });
    p.firstDraw = f.maskDraws.size();
    for (const Entry& e : entries) {
      int first = static_cast<int>(f.vertices.size() / 4);
      PushQuad(f.vertices, e.tex, e.mask->transform()->LocalToWorld(), e.mask->sprite->localMin(),
               e.mask->sprite->localMax(), 0, 0, 1, 1, false, false, 0xFFFFFFFFu, {e.bit, 0});
      Frame::MaskDraw* last = f.maskDraws.size() > p.firstDraw ? &f.maskDraws.back() : nullptr;
      if (last && last->texture == e.tex.texture && last->cutoff == e.mask->alphaCutoff) {
        ++last->quadCount;
      } else {
        f.maskDraws.push_back({e.tex.texture, e.mask->alphaCutoff, first, 1});
      }
      ++stats_.masks;
    }
    p.drawCount = f.maskDraws.size() - p.firstDraw;
  }
  stats_.maskLayers += static_cast<int>(f.passes.size());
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
    Window::ShowWaitingFrame();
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
      glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.imguiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.imguiVbo);
    glVertexAttribI4ui(3, 0, 0, 0, 0);  // the UI meets no masks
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
      const void* firstIndex = reinterpret_cast<void*>(static_cast<uintptr_t>(cmd->IdxOffset) * sizeof(ImDrawIdx));
#if RY_GL_ES
      // No base vertex here: ImGui is told so (ui_system) and keeps every offset at 0.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd->ElemCount), idxType, firstIndex);
#else
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd->ElemCount), idxType, firstIndex,
                               static_cast<GLint>(cmd->VtxOffset));
#endif
      ++stats_.imguiDrawCalls;
    }
  }
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ry
