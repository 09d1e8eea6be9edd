#include "content/save_spread.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace content {
namespace {

using ry::Vec2;

// The middle of a thing: the mean of its people's parts, else where it stands.
Vec2 MiddleOf(const SavedObject& o) {
  if (o.person && !o.person->parts.empty()) {
    Vec2 sum;
    for (const SavedPart& p : o.person->parts) sum = sum + p.position;
    return sum * (1.0f / static_cast<float>(o.person->parts.size()));
  }
  return {o.position.x, o.position.y};
}

// How far apart two of it must stand side by side and one above the other: its size, and a
// little.
Vec2 SizeOf(const SavedObject& o) {
  Vec2 lo{o.position.x, o.position.y}, hi = lo;
  auto take = [&](Vec2 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  if (o.person)
    for (const SavedPart& p : o.person->parts) take(p.position);
  for (const SavedBody& b : o.bodies) take(b.position);
  return {std::max(1.2f, hi.x - lo.x + 0.6f), std::max(1.2f, hi.y - lo.y + 0.6f)};
}

void Move(SavedObject& o, Vec2 by) {
  o.position.x += by.x;
  o.position.y += by.y;
  if (o.person)
    for (SavedPart& p : o.person->parts) p.position = p.position + by;
  for (SavedBody& b : o.bodies) b.position = b.position + by;
}

// The middles placed so far, filed by square cells of kCrowdRadius.
class Middles {
 public:
  void Add(Vec2 p) { cells_[Key(Cell(p.x), Cell(p.y))].push_back(p); }
  // How many lie within `radius` of `p`.
  int Within(Vec2 p, float radius) const {
    int n = 0;
    const int64_t cx = Cell(p.x), cy = Cell(p.y);
    const auto reach = static_cast<int64_t>(std::ceil(radius / SpreadLimits::kCrowdRadius));
    for (int64_t x = cx - reach; x <= cx + reach; ++x)
      for (int64_t y = cy - reach; y <= cy + reach; ++y) {
        auto it = cells_.find(Key(x, y));
        if (it == cells_.end()) continue;
        for (Vec2 q : it->second) n += Vec2::Distance(p, q) <= radius;
      }
    return n;
  }
  bool Piled(Vec2 p) const {
    return Within(p, SpreadLimits::kSamePlace) > 0 || Within(p, SpreadLimits::kCrowdRadius) >= SpreadLimits::kCrowd;
  }

 private:
  static int64_t Cell(float v) { return static_cast<int64_t>(std::floor(v / SpreadLimits::kCrowdRadius)); }
  static uint64_t Key(int64_t x, int64_t y) { return (static_cast<uint64_t>(x) << 32) ^ static_cast<uint32_t>(y); }
  std::unordered_map<uint64_t, std::vector<Vec2>> cells_;
};

}  // namespace

int SpreadPiledThings(SaveData& data, const std::function<bool(const std::string&)>& known) {
  std::vector<SavedObject>& things = data.objects;
  // What moves with another: held items with their holder, stuck blades with their person.
  std::vector<int> carriedBy(things.size(), -1);
  std::vector<bool> stays(things.size(), false);
  for (size_t i = 0; i < things.size(); ++i) {
    const SavedObject& o = things[i];
    if (o.person)
      for (int held : {o.person->holdingFront, o.person->holdingBack})
        if (held >= 0 && static_cast<size_t>(held) < things.size()) carriedBy[static_cast<size_t>(held)] = static_cast<int>(i);
    if (o.stuckInPerson >= 0 && static_cast<size_t>(o.stuckInPerson) < things.size()) carriedBy[i] = o.stuckInPerson;
    if (o.construction >= 0) stays[i] = true;
    if (o.plank)
      for (const SavedWeld& w : o.plank->welds) {
        stays[i] = true;
        if (w.object >= 0 && static_cast<size_t>(w.object) < things.size()) stays[static_cast<size_t>(w.object)] = true;
      }
  }
  std::vector<std::vector<size_t>> carried(things.size());
  for (size_t j = 0; j < things.size(); ++j)
    if (carriedBy[j] >= 0) carried[static_cast<size_t>(carriedBy[j])].push_back(j);
  Middles placed;
  int moved = 0;
  for (size_t i = 0; i < things.size(); ++i) {
    if (carriedBy[i] >= 0 || !known(things[i].templateName)) continue;  // goes where its carrier goes, or not at all
    Vec2 middle = MiddleOf(things[i]);
    if (!stays[i] && placed.Piled(middle)) {
      // The nearest clear place in rows above the pile, each row a place wider on both sides.
      const Vec2 size = SizeOf(things[i]);
      const float clearance = 0.5f * std::min(size.x, size.y);
      auto clear = [&](Vec2 p) { return !placed.Piled(p) && placed.Within(p, clearance) == 0; };
      Vec2 by;
      for (int row = 1; by.y == 0; ++row)
        for (int k = 0; k <= 2 * row && by.y == 0; ++k) {
          const int column = (k + 1) / 2 * (k % 2 ? 1 : -1);  // 0, 1, -1, 2, -2, ...
          const Vec2 at{size.x * static_cast<float>(column), size.y * static_cast<float>(row)};
          if (clear(middle + at)) by = at;
        }
      Move(things[i], by);
      for (size_t j : carried[i]) Move(things[j], by);
      middle = middle + by;
      ++moved;
    }
    placed.Add(middle);
  }
  return moved;
}

}  // namespace content
