#include "platform/physics/crowd_index.h"

#include <algorithm>
#include <cmath>

namespace ry {

namespace {
// A box spanning more cells than this is looked at by every ray rather than filed in each cell.
constexpr int64_t kMaxBoxCells = 16;
}  // namespace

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
    records_[static_cast<size_t>(id)] = {f, child, nullptr};
    ids.push_back(id);
    ++live_;
  }
  stale_ = true;
}

void CrowdIndex::Remove(b2Fixture* f) {
  auto it = ids_.find(f);
  if (it == ids_.end()) return;
  for (int32 id : it->second) {
    records_[static_cast<size_t>(id)] = {};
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
  entries_.clear();
  large_.clear();
  start_.clear();
  mask_ = 0;
}

// Files every fixture by the box Box2D keeps for it: the box its broad phase was last given,
// which holds the shape where its body is now. A fixture of a body disabled since is filed by
// its old box: the query leaves it out, and enabling the body again marks the grid stale.
void CrowdIndex::Rebuild() {
  stale_ = false;
  large_.clear();
  seen_.assign(records_.size(), 0u);
  ray_ = 0;
  size_t buckets = 64;
  while (buckets < live_ * 2) buckets *= 2;
  mask_ = static_cast<uint32_t>(buckets - 1);
  start_.assign(buckets + 1, 0u);
  spans_.resize(records_.size());
  const size_t n = records_.size();
  size_t filed = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + 8 < n && records_[i + 8].box) __builtin_prefetch(records_[i + 8].box);
    Record& r = records_[i];
    Span& sp = spans_[i];
    sp = {0, 0, -1, -1};
    if (!r.box) {
      // Box2D keeps boxes only for the fixtures of enabled bodies; one found once stays put.
      if (!r.fixture || !r.fixture->GetBody()->IsEnabled()) continue;
      r.box = &r.fixture->GetAABB(r.child);
    }
    const b2AABB& box = *r.box;
    bool finite = std::isfinite(box.lowerBound.x) && std::isfinite(box.upperBound.x) &&
                  std::isfinite(box.lowerBound.y) && std::isfinite(box.upperBound.y);
    // Far out of any grid, not a number, or huge: where every ray looks.
    if (!finite || std::fabs(box.lowerBound.x) > 1e8f || std::fabs(box.upperBound.x) > 1e8f ||
        std::fabs(box.lowerBound.y) > 1e8f || std::fabs(box.upperBound.y) > 1e8f) {
      large_.push_back({box, static_cast<int32>(i)});
      continue;
    }
    Span s{CellOf(box.lowerBound.x), CellOf(box.lowerBound.y), CellOf(box.upperBound.x), CellOf(box.upperBound.y)};
    if ((static_cast<int64_t>(s.x1) - s.x0 + 1) * (static_cast<int64_t>(s.y1) - s.y0 + 1) > kMaxBoxCells) {
      large_.push_back({box, static_cast<int32>(i)});
      continue;
    }
    sp = s;
    for (int32 ix = s.x0; ix <= s.x1; ++ix)
      for (int32 iy = s.y0; iy <= s.y1; ++iy) {
        ++start_[Bucket(ix, iy) + 1];
        ++filed;
      }
  }
  // Counting sort by bucket, keeping the order the fixtures came in within each bucket.
  for (size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
  entries_.resize(filed);
  fill_.assign(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < n; ++i) {
    const Span& s = spans_[i];
    if (s.x1 < s.x0) continue;
    Entry e{*records_[i].box, static_cast<int32>(i)};
    for (int32 ix = s.x0; ix <= s.x1; ++ix)
      for (int32 iy = s.y0; iy <= s.y1; ++iy) entries_[fill_[Bucket(ix, iy)]++] = e;
  }
}

}  // namespace ry
