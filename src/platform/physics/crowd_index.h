// The fixtures the scenery index leaves out (people's parts and debris), in a grid of square
// cells rebuilt from Box2D's own boxes whenever something has moved. A short ray that must see
// people (a foot feeling for what it stands on, a drop of blood falling) looks in the one or
// two cells it crosses instead of walking Box2D's tree, where every limb of every person sits
// and a crowd standing in a row makes the walk long. Like the scenery index it only narrows
// the search: every candidate is tested against its real shape, so the answer is the one
// Box2D's tree would give.
#pragma once
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ry {

class CrowdIndex {
 public:
  static constexpr float kCell = 1.0f;     // metres
  static constexpr int kMaxRayCells = 8;   // a ray crossing more cells walks Box2D's tree instead

  void Add(b2Fixture* f);
  void Remove(b2Fixture* f);
  void Clear();
  // Some body may have moved, or a fixture come or gone: the grid is rebuilt on the next query.
  void NoteMoved() { stale_ = true; }
  size_t size() const { return live_; }

  // Whether a ray from p1 to p2 is short enough for the grid to answer.
  static bool Serves(const b2Vec2& p1, const b2Vec2& p2);
  // Box2D's ray-cast protocol: `callback(input, id)` tests the fixture `fixture(id)` and returns
  // the fraction to clip the ray to (0 stops, the input's own fraction goes on unclipped).
  template <class Callback> void RayCast(Callback* callback, const b2RayCastInput& start);

  b2Fixture* fixture(int32 id) const { return records_[static_cast<size_t>(id)].fixture; }
  int32 childIndex(int32 id) const { return records_[static_cast<size_t>(id)].child; }

 private:
  struct Record {
    b2Fixture* fixture = nullptr;
    int32 child = 0;
    // Box2D's box for this child of the fixture (it lives as long as the fixture does).
    const b2AABB* box = nullptr;
  };
  struct Entry {
    b2AABB box;
    int32 id;
  };
  void Rebuild();
  uint32_t Bucket(int32 ix, int32 iy) const {
    uint32_t h = static_cast<uint32_t>(ix) * 0x9E3779B1u ^ static_cast<uint32_t>(iy) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & mask_;
  }
  static int32 CellOf(float v) { return static_cast<int32>(std::floor(v / kCell)); }

  std::vector<Record> records_;  // by id; a hole where a fixture went
  std::vector<int32> freeIds_;
  std::unordered_map<b2Fixture*, std::vector<int32>> ids_;
  size_t live_ = 0;
  bool stale_ = true;
  // The grid: entries of bucket b are entries_[start_[b] .. start_[b + 1]); boxes covering
  // many cells are kept aside in large_ and looked at by every ray.
  uint32_t mask_ = 0;
  std::vector<uint32_t> start_;
  std::vector<Entry> entries_;
  std::vector<Entry> large_;
  std::vector<uint32_t> seen_;  // by id: the last ray that tested it
  uint32_t ray_ = 0;
  struct Span {
    int32 x0, y0, x1, y1;
  };
  std::vector<Span> spans_;  // by id, while rebuilding
  std::vector<uint32_t> fill_;
};

inline bool CrowdIndex::Serves(const b2Vec2& p1, const b2Vec2& p2) {
  const float far = 1e8f;  // cells are numbered by int32
  if (!(std::fabs(p1.x) < far && std::fabs(p1.y) < far && std::fabs(p2.x) < far && std::fabs(p2.y) < far)) return false;
  float cx = std::fabs(p2.x - p1.x) / kCell + 2, cy = std::fabs(p2.y - p1.y) / kCell + 2;
  return cx * cy <= static_cast<float>(kMaxRayCells);
}

template <class Callback> void CrowdIndex::RayCast(Callback* callback, const b2RayCastInput& start) {
  if (stale_) Rebuild();
  if (++ray_ == 0) {  // wrapped: forget every mark
    std::fill(seen_.begin(), seen_.end(), 0u);
    ray_ = 1;
  }
  b2RayCastInput input = start;
  const b2Vec2 p1 = input.p1, p2 = input.p2;
  b2AABB seg;
  auto clip = [&] {
    b2Vec2 end = p1 + input.maxFraction * (p2 - p1);
    seg.lowerBound = b2Min(p1, end);
    seg.upperBound = b2Max(p1, end);
  };
  clip();
  // Returns false once the ray is stopped.
  auto test = [&](const Entry& e) {
    if (!b2TestOverlap(e.box, seg)) return true;
    uint32_t& mark = seen_[static_cast<size_t>(e.id)];
    if (mark == ray_) return true;  // met in another cell already
    mark = ray_;
    float value = callback->RayCastCallback(input, e.id);
    if (value == 0.0f) return false;
    if (value > 0.0f && value < input.maxFraction) {
      input.maxFraction = value;
      clip();
    }
    return true;
  };
  for (const Entry& e : large_)
    if (!test(e)) return;
  if (entries_.empty()) return;
  const int32 x0 = CellOf(seg.lowerBound.x), x1 = CellOf(seg.upperBound.x);
  const int32 y0 = CellOf(seg.lowerBound.y), y1 = CellOf(seg.upperBound.y);
  for (int32 ix = x0; ix <= x1; ++ix)
    for (int32 iy = y0; iy <= y1; ++iy) {
      uint32_t b = Bucket(ix, iy);
      for (uint32_t k = start_[b], end = start_[b + 1]; k < end; ++k)
        if (!test(entries_[k])) return;
    }
}

}  // namespace ry
