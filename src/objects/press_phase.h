// The four phases of a hydraulic press's cycle and their names as a save holds them. Apart
// from the press itself, so that the save file's reader checks a name without the engine.
#pragma once
#include <optional>
#include <string_view>
#include <utility>

enum class PressPhase { Down, RestBelow, Up, RestAbove };

inline constexpr std::pair<PressPhase, const char*> kPressPhaseNames[] = {
    {PressPhase::Down, "down"}, {PressPhase::RestBelow, "rest below"}, {PressPhase::Up, "up"}, {PressPhase::RestAbove, "rest above"}};

// "down", "rest below", "up", "rest above".
constexpr const char* PressPhaseName(PressPhase p) {
  for (const auto& [phase, name] : kPressPhaseNames)
    if (phase == p) return name;
  return "rest above";
}
constexpr std::optional<PressPhase> PressPhaseNamed(std::string_view name) {
  for (const auto& [phase, n] : kPressPhaseNames)
    if (name == n) return phase;
  return std::nullopt;
}
