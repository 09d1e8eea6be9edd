/*
 * Defines the function pointers listed in the header, looks them up through SDL and keeps the
 * bookkeeping tied to the current context. Creating or destroying a context raises the generation
 * and empties the size table, because a new context may hand out the same texture names again.
 */
#include "platform/render/gl.h"

#include <SDL.h>

#include <unordered_map>

namespace ry::gl {

#define RY_GL_DEFINE(type, name) type name = nullptr;
RY_GL_FUNCTIONS(RY_GL_DEFINE)
#undef RY_GL_DEFINE

namespace {
bool available = false;
uint32_t generation = 0;
std::unordered_map<GLuint, std::pair<int, int>>& Sizes() {
  static std::unordered_map<GLuint, std::pair<int, int>> sizes;
  return sizes;
}
}  // namespace

// Stops at the first missing function, leaving the earlier pointers set. It does not change
// Available(), which follows only the two context calls below.
bool Load(const char** missing) {
#define RY_GL_LOAD(type, name)                                              \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));              \
  if (!name) {                                                              \
    if (missing) *missing = #name;                                          \
    return false;                                                           \
  }
  RY_GL_FUNCTIONS(RY_GL_LOAD)
#undef RY_GL_LOAD
  return true;
}

bool Available() { return available; }
uint32_t Generation() { return generation; }
void ContextCreated() {
  available = true;
  ++generation;
  Sizes().clear();
}
void ContextDestroyed() {
  available = false;
  ++generation;
  Sizes().clear();
}

void RememberTextureSize(GLuint texture, int w, int h) { Sizes()[texture] = {w, h}; }
void ForgetTexture(GLuint texture) { Sizes().erase(texture); }
bool TextureSize(GLuint texture, int* w, int* h) {
  auto it = Sizes().find(texture);
  if (it == Sizes().end()) return false;
  *w = it->second.first;
  *h = it->second.second;
  return true;
}

}  // namespace ry::gl
