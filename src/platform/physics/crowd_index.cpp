#include "platform/physics/crowd_index.h"

#include <algorithm>
#include <cmath>

namespace ry {

namespace {
// A box spanning more cells than this is looked at by every ray rather than filed in each cell.
constexpr int64_t kMaxBoxCells = 16;

void InsertSorted(std::vector<int32>& ids, int32 id) { ids.insert(std::upper_bound(ids.begin(), ids.end(), id), id); }
void EraseOne(std::vector<int32>& ids, int32 id) {
  auto it = std::lower_bound(ids.begin(), ids.end(), id);
  if (it != ids.end() && *it == id) ids.erase(it);
}
}  // namespace

void CrowdIndex::IdList::Insert(int32 id) {
  if (n >= kHead) {
    if (id >= head[kHead - 1]) {  // among the tail
      InsertSorted(tail, id);
      ++n;
      return;
    }
    tail.insert(tail.begin(), head[kHead - 1]);  // the head's last makes room
  }
  int32 k = std::min(n, kHead - 1);
  for (; k > 0 && head[k - 1] > id; --k) head[k] = head[k - 1];
  head[k] = id;
  ++n;
}

void CrowdIndex::IdList::EraseOne(int32 id) {
  const int32 inHead = std::min(n, kHead);
  int32* at = std::lower_bound(head, head + inHead, id);
  if (at != head + inHead && *at == id) {
    std::copy(at + 1, head + inHead, at);
    if (!tail.empty()) {  // the tail's first moves up
      head[kHead - 1] = tail.front();
      tail.erase(tail.begin());
    }
    --n;
    return;
  }
  auto it = std::lower_bound(tail.begin(), tail.end(), id);
  if (it != tail.end() && *it == id) {
    tail.erase(it);
    --n;
  }
}

void CrowdIndex::Add(b2Fixture* f) {
  if (!f) return;
  auto& ids = ids_[f];
  if (!ids.empty()) return;
  for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
    int32 id;
    if (!freeIds_.empty()) {
      id = freeIds_.back();
      freeIds_.pop_back();
    } else {
      id = static_cast<int32>(records_.size());
      records_.emplace_back();
    }
    Record& r = records_[static_cast<size_t>(id)];
    r = {};
    r.fixture = f;
    r.child = child;
    ids.push_back(id);
    ++live_;
  }
  stale_ = true;
}

void CrowdIndex::Remove(b2Fixture* f) {
  auto it = ids_.find(f);
  if (it == ids_.end()) return;
  for (int32 id : it->second) {
    Unfile(id);
    records_[static_cast<size_t>(id)] = {};
    if (static_cast<size_t>(id) < slots_.size()) slots_[static_cast<size_t>(id)].proxy = nullptr;
    freeIds_.push_back(id);
    --live_;
  }
  ids_.erase(it);
  stale_ = true;
}

void CrowdIndex::Clear() {
  records_.clear();
  freeIds_.clear();
  ids_.clear();
  live_ = 0;
  stale_ = true;
  buckets_.clear();
  large_.clear();
  slots_.clear();
  candidates_.clear();
  mask_ = 0;
}

void CrowdIndex::File(int32 id, const b2AABB& box) {
  Record& r = records_[static_cast<size_t>(id)];
  bool finite = std::isfinite(box.lowerBound.x) && std::isfinite(box.upperBound.x) &&
                std::isfinite(box.lowerBound.y) && std::isfinite(box.upperBound.y);
  // Far out of any grid, not a number, or huge: where every ray looks.
  bool large = !finite || std::fabs(box.lowerBound.x) > 1e8f || std::fabs(box.upperBound.x) > 1e8f ||
               std::fabs(box.lowerBound.y) > 1e8f || std::fabs(box.upperBound.y) > 1e8f;
  Span s;
  if (!large) {
    s = {CellOf(box.lowerBound.x), CellOf(box.lowerBound.y), CellOf(box.upperBound.x), CellOf(box.upperBound.y)};
    large = (static_cast<int64_t>(s.x1) - s.x0 + 1) * (static_cast<int64_t>(s.y1) - s.y0 + 1) > kMaxBoxCells;
    if (large) s = {};
  }
  if (large == r.large && s == r.span) return;
  Unfile(id);
  ++refiled_;
  r.large = large;
  r.span = s;
  if (large) InsertSorted(large_, id);
  for (int32 ix = s.x0; ix <= s.x1; ++ix)
    for (int32 iy = s.y0; iy <= s.y1; ++iy) buckets_[Bucket(ix, iy)].Insert(id);
  if (s.x1 >= s.x0) {
    // The cells' edges, for the quick look at whether the box is still in the same cells.
    r.lo[0] = static_cast<float>(s.x0), r.lo[1] = static_cast<float>(s.y0);
    r.lo[2] = static_cast<float>(s.x1), r.lo[3] = static_cast<float>(s.y1);
    r.hi[0] = static_cast<float>(s.x0 + 1), r.hi[1] = static_cast<float>(s.y0 + 1);
    r.hi[2] = static_cast<float>(s.x1 + 1), r.hi[3] = static_cast<float>(s.y1 + 1);
  }
}

void CrowdIndex::Unfile(int32 id) {
  Record& r = records_[static_cast<size_t>(id)];
  if (r.large) EraseOne(large_, id);
  for (int32 ix = r.span.x0; ix <= r.span.x1; ++ix)
    for (int32 iy = r.span.y0; iy <= r.span.y1; ++iy) buckets_[Bucket(ix, iy)].EraseOne(id);
  r.Unfiled();
}

// Every fixture is filed anew, in the order of their ids, when the grid changes size.
void CrowdIndex::Rebuild(size_t buckets) {
  ++rebuilds_;
  mask_ = static_cast<uint32_t>(buckets - 1);
  buckets_.assign(buckets, {});
  large_.clear();
  for (Record& r : records_) r.Unfiled();
}

// Reads every fixture's box by the box Box2D keeps for it. A fixture of a body disabled since
// keeps its old box: the query leaves it out, and enabling the body again marks the grid stale.
void CrowdIndex::Refresh() {
  stale_ = false;
  size_t buckets = BucketsFor(live_);
  if (buckets != buckets_.size()) Rebuild(buckets);
  const size_t n = records_.size();
  slots_.resize(n);
  candidates_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + 16 < n && slots_[i + 16].proxy) __builtin_prefetch(slots_[i + 16].proxy);
    Record& r = records_[i];
    Slot& slot = slots_[i];
    if (!slot.proxy) {
      // Box2D keeps boxes only for the fixtures of enabled bodies; one found once stays put.
      if (!r.fixture || !r.fixture->GetBody()->IsEnabled()) continue;
      // The box is the first member of Box2D's record of the child.
      slot.proxy = reinterpret_cast<const b2FixtureProxy*>(&r.fixture->GetAABB(r.child));
      candidates_[i] = {r.fixture->GetBody(), r.fixture->GetShape(), r.fixture->GetUserData().pointer, r.child,
                        r.fixture->GetFilterData().groupIndex, r.fixture->IsSensor()};
    }
    const b2AABB box = slot.proxy->aabb;
    slot.box = box;
    // Still in the cells it is filed in (never true for a box out of the grid, nor for one
    // that is not a number): nothing to do, which is how it goes for nearly every box.
    const float q[4] = {box.lowerBound.x / kCell, box.lowerBound.y / kCell, box.upperBound.x / kCell,
                        box.upperBound.y / kCell};
    bool same = (q[0] >= r.lo[0]) & (q[0] < r.hi[0]) & (q[1] >= r.lo[1]) & (q[1] < r.hi[1]) & (q[2] >= r.lo[2]) &
                (q[2] < r.hi[2]) & (q[3] >= r.lo[3]) & (q[3] < r.hi[3]);
    if (!same) File(static_cast<int32>(i), box);
  }
}

}  // namespace ry
