// The fixtures the scenery index leaves out (people's parts and debris), in a grid of square
// cells filed by Box2D's own boxes. A short ray that must see people (a foot feeling for what
// it stands on, a drop of blood falling) looks in the one or two cells it crosses instead of
// walking Box2D's tree, where every limb of every person sits and a crowd standing in a row
// makes the walk long. Like the scenery index it only narrows the search: every candidate is
// tested against its real shape, so the answer is the one Box2D's tree would give.
//
// After something moved, the first query reads every fixture's box once into a packed copy
// and files again only the fixtures whose box now covers other cells, which a person standing
// or walking does a few times a second, not every step.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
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
  // Some body may have moved, or a fixture come: boxes are read again on the next query.
  void NoteMoved() { stale_ = true; }
  size_t size() const { return live_; }

  // Whether a ray from p1 to p2 is short enough for the grid to answer.
  static bool Serves(const b2Vec2& p1, const b2Vec2& p2);
  // Box2D's ray-cast protocol: `callback(input, id)` tests the fixture `fixture(id)` and returns
  // the fraction to clip the ray to (0 stops, the input's own fraction goes on unclipped).
  template <class Callback> void RayCast(Callback* callback, const b2RayCastInput& start);

  b2Fixture* fixture(int32 id) const { return records_[static_cast<size_t>(id)].fixture; }
  int32 childIndex(int32 id) const { return records_[static_cast<size_t>(id)].child; }
  // What a ray tests of the fixture `id` stands for, copied once when the grid first meets it
  // (none of it changes while the fixture lives), so that a candidate costs a look at its body
  // and its shape and not at the fixture too. Valid for the ids the query hands out.
  struct Candidate {
    const b2Body* body = nullptr;
    const b2Shape* shape = nullptr;
    uintptr_t userData = 0;
    int32 child = 0;
    int16 group = 0;  // the filter's group index
    bool sensor = false;
    // b2Fixture::RayCast of the fixture child, where its body is now.
    bool RayCast(b2RayCastOutput* out, const b2RayCastInput& input) const {
      return shape->RayCast(out, input, body->GetTransform(), child);
    }
  };
  const Candidate& candidate(int32 id) const { return candidates_[static_cast<size_t>(id)]; }

  // How many fixtures were filed anew by the queries so far, and how many times every
  // fixture was filed from scratch (when the grid grows or shrinks).
  long refiled() const { return refiled_; }
  long rebuilds() const { return rebuilds_; }

 private:
  struct Span {
    int32 x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // x1 < x0: filed in no cell
    bool operator==(const Span&) const = default;
  };
  struct Record {
    b2Fixture* fixture = nullptr;
    int32 child = 0;
    bool large = false;  // filed with the boxes every ray looks at
    Span span;  // the cells it is filed in
    // The cells' edges in cell units: the box's corners lie in [lo, hi) while it stays in them.
    float lo[4] = {1, 1, 1, 1}, hi[4] = {0, 0, 0, 0};  // no box lies in these
    void Unfiled() {
      large = false;
      span = {};
      for (int k = 0; k < 4; ++k) lo[k] = 1, hi[k] = 0;
    }
  };
  void Refresh();
  void Rebuild(size_t buckets);
  // Files `id` in the cells of `box`, or with the large boxes; Unfile takes it out again.
  void File(int32 id, const b2AABB& box);
  void Unfile(int32 id);
  static size_t BucketsFor(size_t live) {
    size_t buckets = 64;
    while (buckets < live * 2) buckets *= 2;
    return buckets;
  }
  uint32_t Bucket(int32 ix, int32 iy) const {
    uint32_t h = static_cast<uint32_t>(ix) * 0x9E3779B1u ^ static_cast<uint32_t>(iy) * 0x85EBCA77u;
    return (h ^ (h >> 15)) & mask_;
  }
  // floor(v / kCell) for the finite values the grid files (|v| <= 1e8), without a call.
  static int32 CellOf(float v) {
    float q = v / kCell;
    int32 i = static_cast<int32>(q);
    return i - (q < static_cast<float>(i) ? 1 : 0);
  }

  std::vector<Record> records_;  // by id; a hole where a fixture went
  std::vector<int32> freeIds_;
  std::unordered_map<b2Fixture*, std::vector<int32>> ids_;
  size_t live_ = 0;
  bool stale_ = true;
  // The grid: bucket b holds the ids filed in its cells, ascending, once for each of its cells
  // a box covers; boxes covering many cells are kept aside in large_ (ascending too) and looked
  // at by every ray. A ray compares against the copy of every filed box in slots_.
  uint32_t mask_ = 0;
  // The ids of one bucket, ascending: the first few in the bucket itself, so that a ray reads
  // one cache line for the bucket under a person's feet, the rest after them.
  struct alignas(64) IdList {
    static constexpr int32 kHead = 9;
    int32 n = 0;
    int32 head[kHead];
    std::vector<int32> tail;
    void Insert(int32 id);   // after the ids equal to it
    void EraseOne(int32 id);
  };
  std::vector<IdList> buckets_;
  std::vector<int32> large_;
  // What a ray reads of a fixture, packed by id.
  struct Slot {
    b2AABB box;
    uint32_t seen = 0;  // the last ray that tested it
    // Box2D's record for this child of the fixture, from its first enabled moment on (it lives
    // as long as the fixture does); its box is the one the broad phase was last given, which
    // holds the shape where its body is now.
    const b2FixtureProxy* proxy = nullptr;
  };
  std::vector<Slot> slots_;
  std::vector<Candidate> candidates_;  // by id, beside slots_
  uint32_t ray_ = 0;
  long refiled_ = 0, rebuilds_ = 0;
};

inline bool CrowdIndex::Serves(const b2Vec2& p1, const b2Vec2& p2) {
  const float far = 1e8f;  // cells are numbered by int32
  if (!(std::fabs(p1.x) < far && std::fabs(p1.y) < far && std::fabs(p2.x) < far && std::fabs(p2.y) < far)) return false;
  float cx = std::fabs(p2.x - p1.x) / kCell + 2, cy = std::fabs(p2.y - p1.y) / kCell + 2;
  return cx * cy <= static_cast<float>(kMaxRayCells);
}

template <class Callback> void CrowdIndex::RayCast(Callback* callback, const b2RayCastInput& start) {
  if (stale_) Refresh();
  if (++ray_ == 0) {  // wrapped: forget every mark
    for (Slot& slot : slots_) slot.seen = 0;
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
  auto test = [&](int32 id) {
    Slot& slot = slots_[static_cast<size_t>(id)];
    if (!b2TestOverlap(slot.box, seg)) return true;
    if (slot.seen == ray_) return true;  // met in another cell already
    slot.seen = ray_;
    float value = callback->RayCastCallback(input, id);
    if (value == 0.0f) return false;
    if (value > 0.0f && value < input.maxFraction) {
      input.maxFraction = value;
      clip();
    }
    return true;
  };
  for (int32 id : large_)
    if (!test(id)) return;
  const int32 x0 = CellOf(seg.lowerBound.x), x1 = CellOf(seg.upperBound.x);
  const int32 y0 = CellOf(seg.lowerBound.y), y1 = CellOf(seg.upperBound.y);
  for (int32 ix = x0; ix <= x1; ++ix)
    for (int32 iy = y0; iy <= y1; ++iy)
    {
      const IdList& ids = buckets_[Bucket(ix, iy)];
      for (int32 k = 0, inHead = std::min(ids.n, IdList::kHead); k < inHead; ++k)
        if (!test(ids.head[k])) return;
      for (int32 id : ids.tail)
        if (!test(id)) return;
    }
}

}  // namespace ry
