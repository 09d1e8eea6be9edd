/*
 * Opens the one SDL window with its OpenGL context, keeps Screen matched to its drawable size, and
 * shows or captures finished frames. Open builds things in order (video subsystem, window,
 * context, GL functions), and each failure undoes the steps already taken before returning null. A
 * finished frame sits in the back buffer until a swap, so screenshots are read before it. Showing
 * happens at once through Present, or late: PresentBeforeNextDrawing marks the frame as waiting,
 * and ShowWaitingFrame swaps it when the next drawing into the window begins.
 */
#include "platform/render/window.h"

#include <SDL.h>

#include <chrono>

#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/render/gl.h"

namespace ry {

using namespace gl;

namespace {
bool windowOpen = false;
Window* openWindow = nullptr;  // the one window, for ShowWaitingFrame
}

std::unique_ptr<Window> Window::Open(int width, int height, std::string* error) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  return Open(o, error);
}

std::unique_ptr<Window> Window::Open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
  // Checked before SDL is touched, so a refused second call leaves the open window's subsystem and
  // attributes alone.
  if (windowOpen) return fail("a window is already open");
  // Input methods hand over compositions longer than 32 bytes whole (SDL_TEXTEDITING_EXT).
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("no display available: ") + SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  bool invisible = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
  // An invisible driver passes if the caller allows it or SDL_VIDEODRIVER is set, whatever its
  // value; otherwise the subsystem just started is shut down again.
  if (invisible && !o.allowOffscreen && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("no display available (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw unseen)");
  }

  std::unique_ptr<Window> w(new Window());
  // GL attributes are global SDL state read when the window and context are created, so they are
  // reset and set before both.
  SDL_GL_ResetAttributes();
#if RY_GL_ES
  // WebGL 2: the page's canvas, sized by the page (CSS) at the device's pixel ratio.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);  // masks are drawn into a picture of their own

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(o.width, 1), std::max(o.height, 1), flags);
  if (!w->window_) {
    // The message is copied before the cleanup calls, which may change SDL's error text.
    std::string why = std::string("cannot create a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  w->fullscreen_ = o.fullscreen;
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    std::string why = std::string(RY_GL_ES ? "no WebGL 2 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(w->window_);
    // With window_ null the destructor returns early when `w` goes out of scope; otherwise it
    // would destroy the window and quit the subsystem a second time.
    w->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  const char* missing = nullptr;
  // Needs the context current, which SDL_GL_CreateContext has just made it.
  if (!Load(&missing)) {
    std::string why = std::string("OpenGL function missing: ") + (missing ? missing : "?");
    SDL_GL_DeleteContext(w->context_);
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
    w->context_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(why);
  }
  // Set only once nothing can fail any more, so a failed Open can be tried again.
  windowOpen = true;
  openWindow = w.get();
  ContextCreated();
  w->SetVsync(o.vsync);
  w->UpdateScreenSize();
  return w;
}

Window::~Window() {
  if (!window_) return;
  // Called while the context still exists; the context then goes before its window, and the
  // subsystem last.
  ContextDestroyed();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  windowOpen = false;
  if (openWindow == this) openWindow = nullptr;
}

int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::UpdateScreenSize() {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  SDL_GetWindowSize(window_, &ww, &wh);
  // A drawable 2560 pixels wide in a window of 1280 points gives 2; a zero window width falls back
  // to 1 instead of dividing by zero.
  float dpi = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
  if (pw != Screen::width() || ph != Screen::height() || dpi != Screen::dpiScale()) Screen::Set(pw, ph, dpi);
}

void Window::HandleEvent(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT || e.window.windowID != SDL_GetWindowID(window_)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      // Sizes are read afresh from SDL, not from the event, so several events for one resize end
      // in a single Screen::Set.
      UpdateScreenSize();
      break;
    default:
      break;
  }
}

void Window::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("window: cannot change fullscreen: ") + SDL_GetError());
    return;
  }
  // Changed only after SDL agrees, so ToggleFullscreen still starts from the real state after a
  // refusal.
  fullscreen_ = on;
  UpdateScreenSize();
}

void Window::SetVsync(bool on) {
  // Adaptive sync first when asked for vsync, plain vsync when that is refused.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

Image Window::ReadPixels() const {
  Image img;
  int w = drawableWidth(), h = drawableHeight();
  if (w <= 0 || h <= 0) return img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows are packed without padding to fit the buffer; an alignment of 8 would pad a 3-pixel row
  // from 12 bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL reads from the bottom row up.
  size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows in pairs from the outside in: with h = 5, rows 0 and 4, then 1 and 3, while row 2
  // stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = &img.rgba[static_cast<size_t>(y) * row];
    uint8_t* b = &img.rgba[static_cast<size_t>(h - 1 - y) * row];
    std::copy(a, a + row, tmp.begin());
    std::copy(b, b + row, a);
    std::copy(tmp.begin(), tmp.end(), b);
  }
  return img;
}

bool Window::SaveScreenshot(const std::string& path, std::string* error) const {
  Image img = ReadPixels();
  if (img.empty()) {
    if (error) *error = "nothing to save";
    return false;
  }
  // Alpha is every fourth byte, starting at 3; whatever blending left there would make the PNG
  // see-through.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img.SavePng(path, error);
}

void Window::SavePendingScreenshot() {
  if (pendingScreenshot_.empty()) return;
  std::string err;
  if (!SaveScreenshot(pendingScreenshot_, &err)) Log::Error("screenshot " + pendingScreenshot_ + ": " + err);
  else Log::Info("screenshot saved to " + pendingScreenshot_);
  // Cleared after a failure too, so a bad path is reported once and not on each frame.
  pendingScreenshot_.clear();
}

void Window::Swap() {
  const auto start = std::chrono::steady_clock::now();
  SDL_GL_SwapWindow(window_);
  lastSwapMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  frameWaiting_ = false;
  // Also catches size changes that came without a window event.
  UpdateScreenSize();
}

void Window::Present() {
  SavePendingScreenshot();
  Swap();
}

void Window::PresentBeforeNextDrawing() {
  SavePendingScreenshot();
  // Usually false here, because ShowWaitingFrame has already swapped the earlier frame and cleared
  // the flag.
  if (frameWaiting_) Swap();  // nothing drew into the window since: one frame waits at most
  glFlush();  // the GPU starts on it now
  frameWaiting_ = true;
}

void Window::ShowWaitingFrame() {
  if (openWindow && openWindow->frameWaiting_) openWindow->Swap();
}

}  // namespace ry
