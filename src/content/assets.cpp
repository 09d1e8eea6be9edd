/*
 * Finds the folder that holds manifest.json and turns its entries into registered sprites and
 * sounds. AssetFolder walks the candidate list in order, and LoadAssets takes the folder it is
 * given and does the registering. While loading, LoadAssets also fills a table of named sprite
 * points, which SpritePoint reads later, so a lookup made before loading gets its fallback.
 */
#include "content/assets.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/render/sprite.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace content {

namespace {
// Keyed by sprite name, then by point name. Nothing clears it: a second load overwrites the points
// it lists again and keeps the rest.
std::map<std::string, std::map<std::string, ry::Vec2>>& Points() {
  static std::map<std::string, std::map<std::string, ry::Vec2>> p;
  return p;
}
}  // namespace

ry::Vec2 SpritePoint(const std::string& sprite, const std::string& point, ry::Vec2 fallback) {
  // find, not operator[], so that asking for an unknown sprite does not add an empty entry to the
  // table.
  auto s = Points().find(sprite);
  if (s == Points().end()) return fallback;
  auto p = s->second.find(point);
  return p == s->second.end() ? fallback : p->second;
}

std::vector<std::string> AssetFolderCandidates() {
  std::vector<std::string> out;
  // A variable that is set but empty counts as not set, and the usual places are searched.
  if (const char* env = std::getenv("RAGYARD_ASSETS"); env && *env) {
    out.push_back(env);  // asked for by name: the only place looked at
    return out;
  }
  std::error_code ec;
  // Linux's link to the running program. Where it cannot be read, ec is set and only the build
  // tree's folder is offered.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) {
    fs::path bin = exe.parent_path();
    // For /usr/local/bin/ragyard, bin is /usr/local/bin, so this gives /usr/local/share/ragyard
    // and the next line /usr/local/bin/assets.
    out.push_back((bin.parent_path() / "share" / "ragyard").string());  // installed: PREFIX/bin, PREFIX/share
    out.push_back((bin / "assets").string());                          // unpacked beside the game
  }
  out.push_back(RAGYARD_ASSET_DIR);  // a build tree: the checkout's assets/
  return out;
}

std::string AssetFolder() {
  const std::vector<std::string> candidates = AssetFolderCandidates();
  // With an error code passed in, a folder that cannot be examined counts as having no manifest
  // instead of throwing.
  std::error_code ec;
  for (const std::string& c : candidates)
    if (fs::is_regular_file(fs::path(c) / "manifest.json", ec)) return c;
  std::string looked;
  for (const std::string& c : candidates) looked += (looked.empty() ? "" : ", ") + c;
  ry::Log::Error("The game's art and sounds were not found: no manifest.json in " + looked +
                 ". Install the game (cmake --install) or name the assets folder in RAGYARD_ASSETS.");
  // The list is never empty, as it holds either the named folder or the build tree's, so there is
  // a first one to return.
  return candidates.front();
}

AssetLoadResult LoadAssets(const std::string& folder, bool withSounds) {
  AssetLoadResult r;
  std::string path = folder + "/manifest.json";
  std::ifstream f(path);
  // With exceptions turned off, malformed text parses to a discarded value, and a file that did
  // not open gives null. Neither is an object, so the one test below catches both.
  json m = f ? json::parse(f, nullptr, false) : json();
  if (!m.is_object()) {
    ry::Log::Error("No readable asset manifest at " + path + "; drawing plain shapes");
    r.failures = 1;
    return r;
  }
  for (const json& s : m.value("sprites", json::array())) {
    if (!s.is_object() || !s.contains("name") || !s.contains("file")) {
      ++r.failures;
      continue;
    }
    ry::Vec2 pivot{0.5f, 0.5f};
    if (s.contains("pivot") && s["pivot"].size() == 2) pivot = {s["pivot"][0].get<float>(), s["pivot"][1].get<float>()};
    ry::SpriteBorder border;
    if (s.contains("border") && s["border"].size() == 4)
      border = {s["border"][0].get<float>(), s["border"][1].get<float>(), s["border"][2].get<float>(),
                s["border"][3].get<float>()};
    const ry::Sprite* sp = ry::Sprites::Load(s["name"].get<std::string>(), folder + "/" + s["file"].get<std::string>(),
                                             s.value("pixelsPerUnit", 100.0f), pivot, border);
    sp ? ++r.sprites : ++r.failures;
    // Points are kept even when the image failed to load, so code that places joints or grips
    // still gets them when plain shapes are drawn.
    if (s.contains("points") && s["points"].is_object())
      for (auto& [key, v] : s["points"].items())
        if (v.is_array() && v.size() == 2) Points()[s["name"].get<std::string>()][key] = {v[0].get<float>(), v[1].get<float>()};
  }
  if (withSounds) {
    for (const json& s : m.value("sounds", json::array())) {
      if (!s.is_object() || !s.contains("name") || !s.contains("file")) {
        ++r.failures;
        continue;
      }
      auto clip = ry::AudioClips::Load(s["name"].get<std::string>(), folder + "/" + s["file"].get<std::string>());
      clip ? ++r.sounds : ++r.failures;
    }
  }
  return r;
}

}  // namespace content
