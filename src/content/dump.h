// The scene's state as one JSON object, for `--dump` and the script's "dump" verb.
// Every test that plays the game end to end reads it, so fields are only ever added.
#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace ry {
class Scene;
}

namespace content {

nlohmann::json DumpScene(ry::Scene& scene);
// Writes the dump to a file; false (and a logged error) when it cannot be written.
bool WriteDump(ry::Scene& scene, const std::string& path);

// Subsystems add their sections ("people", "ui", "options", counts) through these hooks.
using DumpSection = std::function<void(ry::Scene&, nlohmann::json&)>;
void AddDumpSection(DumpSection section);

}  // namespace content
