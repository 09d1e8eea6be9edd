// Runs the game executable with arguments and reads back its dump; the script lines and
// dump readers every end-to-end test shares are in ry::testing::e2e below.
#pragma once
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace ry::testing {

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ragyard-test-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// The exit code of `ragyard <args>` (stdout and stderr go to `log`).
// `prefix` goes before the executable (e.g. "xvfb-run -a ").
inline int RunGame(const std::string& args, const std::string& log, const std::string& prefix = "") {
  std::string cmd = prefix + "'" + RAGYARD_BIN + "' " + args + " >'" + log + "' 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline nlohmann::json ReadJson(const std::string& path) {
  std::ifstream f(path);
  return nlohmann::json::parse(f, nullptr, false);
}

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// "f", 12, ".json": "f12.json" (built by appending, which g++ 12 compiles without a false
// overflow warning where "f" + std::to_string(12) draws one).
inline std::string NumberedName(const char* stem, int n, const char* ending) {
  std::string name = stem;
  name += std::to_string(n);
  name += ending;
  return name;
}

// What a test writes into a --script and reads out of a --dump (the README's Automation
// section). A test opts in with `using namespace ry::testing::e2e;`, so a file with helpers
// of the same names of its own still compiles.
namespace e2e {

using nlohmann::json;

// --- script lines, each a whole line of text ---

// {"frame": N, <rest>}: the verb and fields of one line applied at the start of frame N.
inline std::string Line(int frame, const std::string& rest) {
  return "{\"frame\": " + std::to_string(frame) + ", " + rest + "}\n";
}
// "world": [x, y], a point in world units (converted by the camera of that frame).
inline std::string World(double x, double y) {
  std::ostringstream s;
  s << std::setprecision(10) << "\"world\": [" << x << ", " << y << "]";
  return s.str();
}
// The mouse at a world point: `button` is "down", "up" or "move".
inline std::string Mouse(int frame, const char* button, double x, double y) {
  return Line(frame, "\"do\": \"mouse\", \"button\": \"" + std::string(button) + "\", " + World(x, y));
}
// The mouse at screen pixels (origin top-left).
inline std::string MouseAt(int frame, const char* button, double x, double y) {
  std::ostringstream s;
  s << std::setprecision(10) << "\"do\": \"mouse\", \"button\": \"" << button << "\", \"x\": " << x << ", \"y\": " << y;
  return Line(frame, s.str());
}
// A press at a world point and its release the next frame.
inline std::string Tap(int frame, double x, double y) { return Mouse(frame, "down", x, y) + Mouse(frame + 1, "up", x, y); }
// A press on the centre of the active UI element named `ui` (released the next frame).
inline std::string Click(int frame, const std::string& ui) { return Line(frame, "\"do\": \"click\", \"ui\": \"" + ui + "\""); }
// A key by its SDL name ("Q", "Left Ctrl"); `state` is "down" or "up".
inline std::string Key(int frame, const std::string& key, const char* state) {
  return Line(frame, "\"do\": \"key\", \"key\": \"" + key + "\", \"state\": \"" + state + "\"");
}
inline std::string Dump(int frame, const std::string& file) { return Line(frame, "\"do\": \"dump\", \"file\": \"" + file + "\""); }
inline std::string Quit(int frame) { return Line(frame, "\"do\": \"quit\""); }

// A run's script file, written a line at a time: what happens at which frame. The file is
// complete once the Script goes out of scope (or after Close).
struct Script {
  std::ofstream out;
  explicit Script(const std::string& path) : out(path) {}
  void Close() { out.close(); }

  void Line(int frame, const std::string& rest) { out << e2e::Line(frame, rest); }
  void Click(int frame, const std::string& ui) { out << e2e::Click(frame, ui); }
  void Mouse(int frame, const char* button, double x, double y) { out << e2e::Mouse(frame, button, x, y); }
  void MouseAt(int frame, const char* button, double x, double y) { out << e2e::MouseAt(frame, button, x, y); }
  void Tap(int frame, double x, double y) { out << e2e::Tap(frame, x, y); }
  void Key(int frame, const std::string& key, const char* state) { out << e2e::Key(frame, key, state); }
  void Dump(int frame, const std::string& file) { out << e2e::Dump(frame, file); }
  void Quit(int frame) { out << e2e::Quit(frame); }

  // Spawns one `entry` of the catalogue at (x, y) from the spawn panel, opening it and
  // closing it again (frames `frame` to `frame` + 9).
  void Spawn(int frame, const std::string& entry, double x, double y) {
    Click(frame, "Spawn Button");
    Click(frame + 3, entry + " Preview");
    Tap(frame + 6, x, y);
    Click(frame + 9, "Spawn Button");
  }
  // Grabs at (x, y) and drags by (dx, dy) each frame for `frames` frames, then lets go.
  void Fling(int frame, double x, double y, double dx, double dy, int frames) {
    Mouse(frame, "down", x, y);
    for (int i = 1; i <= frames; ++i) Mouse(frame + i, "move", x + dx * i, y + dy * i);
    Mouse(frame + frames + 1, "up", x + dx * frames, y + dy * frames);
  }
};

// --- dump readers ---

// Every top-level object named `name`, in the dump's order.
inline std::vector<json> Named(const json& dump, const std::string& name) {
  std::vector<json> found;
  for (const json& o : dump["objects"])
    if (o["name"] == name) found.push_back(o);
  return found;
}
// The active UI element named `name` ({"name", "rect"}), or null.
inline json Element(const json& dump, const std::string& name) {
  for (const json& e : dump["ui"])
    if (e["name"] == name) return e;
  return nullptr;
}
// That element's rect [x, y, w, h] in screen pixels, or null.
inline json Rect(const json& dump, const std::string& name) {
  json e = Element(dump, name);
  return e.is_null() ? e : e["rect"];
}
// Whether the UI element named `name` is active.
inline bool Shows(const json& dump, const std::string& name) { return !Element(dump, name).is_null(); }

}  // namespace e2e

}  // namespace ry::testing
