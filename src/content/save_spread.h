// Things a save piles onto one spot, moved apart before they are made. A shared save is a
// stranger's file: fifty people laid at one place would put hundreds of bodies inside each
// other, and the physics would spend minutes and gigabytes on the first frame pulling them
// apart. A save the game wrote never holds such a pile, so its things stay where they lay.
#pragma once
#include <functional>
#include <string>

#include "content/save_file.h"

namespace content {

// Moves up out of the pile each thing that lies where an earlier one lies (their middles
// within kSamePlace of each other) or in a crowd no heap makes (kCrowd earlier things within
// kCrowdRadius), to the nearest place above that is clear. A thing carries what it holds and
// the blades stuck in it; things in a construction or welded stay. Things whose template
// `known` does not know are left out (they are not made). Returns how many moved.
int SpreadPiledThings(SaveData& data, const std::function<bool(const std::string&)>& known);

struct SpreadLimits {
  static constexpr float kSamePlace = 0.2f;
  static constexpr float kCrowdRadius = 0.5f;
  static constexpr int kCrowd = 8;
};

}  // namespace content
