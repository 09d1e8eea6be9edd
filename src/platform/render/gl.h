// The OpenGL 3.3 core functions the renderer uses, loaded through SDL when a context
// exists. Only the render seam includes this header.
//
// In the browser the same functions come from WebGL 2 (OpenGL ES 3.0), which lacks two of
// them: logic operations on the colour buffer and drawing with a base vertex. There
// RY_GL_ES is 1, and the renderer does without (see RY_GLSL_HEADER and the mask picture).
#pragma once
#if defined(__EMSCRIPTEN__)
#define RY_GL_ES 1
#define GL_GLES_PROTOTYPES 0  // only the function types: the functions are ours, loaded below
#include <GLES3/gl3.h>
#else
#define RY_GL_ES 0
#include <GL/glcorearb.h>
#endif

#include <cstdint>

namespace ry::gl {

#define RY_GL_FUNCTIONS(X)                                                 \
  X(PFNGLGETSTRINGPROC, glGetString)                                       \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                   \
  X(PFNGLGETERRORPROC, glGetError)                                         \
  X(PFNGLCLEARPROC, glClear)                                               \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                     \
  X(PFNGLVIEWPORTPROC, glViewport)                                         \
  X(PFNGLSCISSORPROC, glScissor)                                           \
  X(PFNGLENABLEPROC, glEnable)                                             \
  X(PFNGLDISABLEPROC, glDisable)                                           \
  X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                               \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                       \
  X(PFNGLCOLORMASKPROC, glColorMask)                                       \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                     \
  X(PFNGLREADBUFFERPROC, glReadBuffer)                                     \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                   \
  X(PFNGLFINISHPROC, glFinish)                                             \
  X(PFNGLFLUSHPROC, glFlush)                                               \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                                   \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                             \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                                   \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                               \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                     \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                               \
  X(PFNGLTEXIMAGE3DPROC, glTexImage3D)                                     \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                               \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                     \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                               \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                     \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                     \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                           \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                     \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                           \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)           \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                   \
  X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)                 \
  X(PFNGLVERTEXATTRIBI4UIPROC, glVertexAttribI4ui)                         \
  X(PFNGLCLEARBUFFERUIVPROC, glClearBufferuiv)                             \
  X(PFNGLCREATESHADERPROC, glCreateShader)                                 \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                                 \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                               \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                   \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                         \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                                 \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                               \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                                 \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                   \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                 \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                       \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                               \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                     \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                     \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                       \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                       \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                       \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                         \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                           \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                     \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                           \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                 \
  X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer)           \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)             \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                 \
  RY_GL_DESKTOP_FUNCTIONS(X)

#if RY_GL_ES
// Without logic operations the masks' bits are ORed by MAX blending into several colour
// buffers at once (see the renderer's mask picture).
#define RY_GL_DESKTOP_FUNCTIONS(X)                                         \
  X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                   \
  X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv)
#else
#define RY_GL_DESKTOP_FUNCTIONS(X)                                         \
  X(PFNGLLOGICOPPROC, glLogicOp)                                           \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)
#endif

// The first line of every shader: GLSL 3.30 on the desktop, GLSL ES 3.00 in the browser
// (with the precisions ES asks for). The shaders' bodies are the same on both.
#if RY_GL_ES
#define RY_GLSL_HEADER                 \
  "#version 300 es\n"                  \
  "precision highp float;\n"           \
  "precision highp int;\n"             \
  "precision highp usampler2DArray;\n" \
  "precision highp sampler2DArray;\n"
#else
#define RY_GLSL_HEADER "#version 330 core\n"
#endif

#define RY_GL_DECLARE(type, name) extern type name;
RY_GL_FUNCTIONS(RY_GL_DECLARE)
#undef RY_GL_DECLARE

// Loads every function above from the current context; false (with the missing name)
// when one is absent.
bool Load(const char** missing);

// Whether a context is current, and which one: textures and buffers made under an
// earlier context are gone once a new one replaces it.
bool Available();
// Starts at 0 and rises on both creation and destruction: the first context is 1, its end makes it
// 2, a replacement is 3. Code that stores this number beside a GL object can compare it for
// equality later; a different number means the object's context is gone.
uint32_t Generation();
// Call once a new context exists; this records the fact but neither creates a context nor runs
// Load. Remembered texture sizes are dropped, since the same name may mean another texture now.
void ContextCreated();
// Raises the generation at once, so objects count as stale even before another context appears. It
// makes no GL call and therefore does not need a current context.
void ContextDestroyed();

// Sizes of the textures the engine made, for shaders that step by texels.
void RememberTextureSize(GLuint texture, int w, int h);
// Drops only the remembered size, not the GL texture. Without it a deleted name that GL hands out
// again would still report the old texture's size. An unknown name is ignored.
void ForgetTexture(GLuint texture);
// False when no size was remembered, with *w and *h left as they were, so test the result before
// using them. Both pointers must be valid, as they are written without a null check.
bool TextureSize(GLuint texture, int* w, int* h);

}  // namespace ry::gl
