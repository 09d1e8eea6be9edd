#include "app/options.h"

#include <cstdlib>
#include <string_view>

namespace app {

namespace {
bool ToLong(const char* s, long& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  return end && *end == '\0';
}
}  // namespace

const char* UsageText() {
  return "Usage: ragyard [options]\n"
         "  --help                 show this text\n"
         "  --windowed W H         window (and headless screen) size in pixels, default 1280 720\n"
         "  --fullscreen           start fullscreen (F11 toggles)\n"
         "  --touch                use the touch-screen input path (fingers) instead of the mouse\n"
         "  --headless             no window, audio or GPU; fixed frame time of 1/60 s\n"
         "  --frames N             run N frames, then exit\n"
         "  --screenshot FILE.png  write the last rendered frame (needs a window)\n"
         "  --script FILE          scripted input, JSON lines (see README)\n"
         "  --dump FILE            write the scene's state as JSON at exit\n"
         "  --record-audio FILE.wav  also write what the game sounds like (stereo WAV), headless too\n"
         "  --data-dir DIR         keep preferences in DIR instead of the user's data folder\n"
         "  --seed N               seed the random numbers\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(a) + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    long n = 0;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--touch") {
      o.touch = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--windowed") {
      const char* w = value("a width and a height");
      if (!w) return false;
      const char* h = value("a width and a height");
      long lw = 0, lh = 0;
      if (!h || !ToLong(w, lw) || !ToLong(h, lh) || lw < 64 || lh < 64 || lw > 16384 || lh > 16384) {
        error = "--windowed needs a width and a height between 64 and 16384";
        return false;
      }
      o.width = static_cast<int>(lw);
      o.height = static_cast<int>(lh);
    } else if (a == "--frames") {
      const char* v = value("a number of frames");
      if (!v || !ToLong(v, n) || n < 0) {
        error = "--frames needs a number of frames (0 or more)";
        return false;
      }
      o.frames = n;
    } else if (a == "--seed") {
      const char* v = value("a number");
      if (!v || !ToLong(v, n) || n < 0) {
        error = "--seed needs a number (0 or more)";
        return false;
      }
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--screenshot" || a == "--script" || a == "--dump" || a == "--data-dir" ||
               a == "--record-audio") {
      const char* v = value("a path");
      if (!v) return false;
      std::string& target = a == "--screenshot" ? o.screenshot
                            : a == "--script"   ? o.script
                            : a == "--dump"     ? o.dump
                            : a == "--record-audio" ? o.recordAudio
                                                : o.dataDir;
      target = v;
    } else {
      error = "unknown option " + std::string(a) + " (see --help)";
      return false;
    }
  }
  if (o.headless && !o.screenshot.empty()) {
    error = "--screenshot needs a window; leave out --headless";
    return false;
  }
  return true;
}

}  // namespace app
