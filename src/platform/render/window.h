// The game window: SDL2 window with an OpenGL 3.3 core context (colour only),
// resizable and high-DPI aware. It keeps Screen at the drawable size in pixels
// (dpiScale = drawable pixels per window point). One window at a time.
#pragma once
#include <memory>
#include <string>

#include "platform/render/image.h"

struct SDL_Window;
union SDL_Event;

namespace ry {

struct WindowOptions {
  int width = 1280;  // window points
  int height = 720;
  std::string title = "Ragyard";
  bool fullscreen = false;
  bool hidden = false;  // tests and benchmarks draw off screen
  bool vsync = true;
  // SDL falls back to an invisible off-screen display when there is no real one; that
  // counts as "no display" unless allowed here or asked for with SDL_VIDEODRIVER.
  bool allowOffscreen = false;
};

class Window {
 public:
  // Null, with the reason in *error, when no display or no GL 3.3 context is available.
  static std::unique_ptr<Window> Open(int width, int height, std::string* error);
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }

  // Feed every SDL event; resizes and display changes update Screen.
  void HandleEvent(const SDL_Event& event);
  void UpdateScreenSize();
  int drawableWidth() const;
  int drawableHeight() const;

  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  void SetVsync(bool on);

  // Shows the frame drawn since the last Present (saving a requested screenshot first).
  void Present();
  // Sends the frame drawn off to the GPU and shows it just before the next frame starts
  // drawing into the window, so a software GL finishes it on its own threads while the
  // game steps the next frame instead of after it. A requested screenshot is saved now.
  void PresentBeforeNextDrawing();
  // Shows the frame still waiting from PresentBeforeNextDrawing, if any; the renderer calls
  // it before it draws into the window.
  static void ShowWaitingFrame();
  // A frame is drawn and sent off but not shown yet.
  bool frameWaiting() const { return frameWaiting_; }
  // How long the last swap took, most of it waiting for the GPU to finish the frame (ms).
  double lastSwapMs() const { return lastSwapMs_; }
  // The frame drawn so far (call after rendering, before Present), top row first.
  Image ReadPixels() const;
  // Writes that frame as a PNG (opaque). False with the reason on failure.
  bool SaveScreenshot(const std::string& path, std::string* error = nullptr) const;
  // Saves the frame being drawn when it is presented.
  void RequestScreenshot(const std::string& path) { pendingScreenshot_ = path; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool frameWaiting_ = false;  // drawn and sent off, not shown yet
  double lastSwapMs_ = 0;
  std::string pendingScreenshot_;
  void SavePendingScreenshot();
  void Swap();
};

}  // namespace ry
