/*
 * Keeps a Box2D tree of bounding boxes, one proxy for each child of a fixture's shape. records_
 * leads from proxy id to fixture, and proxies_ from fixture to its ids. Movement only sets a flag,
 * so Refresh must run before the tree is queried.
 */
#include "platform/physics/scenery_index.h"

namespace ry {

namespace {
bool SamePlace(const b2Transform& a, const b2Transform& b) {
  return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
}
}  // namespace

void SceneryIndex::Add(b2Fixture* f, int layer) {
  if (!f || !Holds(layer)) return;
  auto& ids = proxies_[f];
  // Already indexed; adding again would duplicate its proxies.
  if (!ids.empty()) return;
  const b2Transform& xf = f->GetBody()->GetTransform();
  for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, xf, child);
    int32 id = tree_->CreateProxy(box, nullptr);
    // Box2D reuses freed ids, so this grows only to the highest id seen.
    if (records_.size() <= static_cast<size_t>(id)) records_.resize(static_cast<size_t>(id) + 1);
    records_[static_cast<size_t>(id)] = {f, child, xf};
    ids.push_back(id);
    ++count_;
  }
}

void SceneryIndex::Remove(b2Fixture* f) {
  auto it = proxies_.find(f);
  if (it == proxies_.end()) return;
  for (int32 id : it->second) {
    tree_->DestroyProxy(id);
    // An empty record makes Refresh skip the freed id.
    records_[static_cast<size_t>(id)] = {};
    --count_;
  }
  proxies_.erase(it);
}

void SceneryIndex::Clear() {
  tree_ = std::make_unique<b2DynamicTree>();
  records_.clear();
  proxies_.clear();
  count_ = 0;
  stale_ = false;
}

void SceneryIndex::Refresh() {
  if (!stale_) return;
  stale_ = false;
  for (size_t id = 0; id < records_.size(); ++id) {
    Record& r = records_[id];
    if (!r.fixture) continue;
    const b2Transform& xf = r.fixture->GetBody()->GetTransform();
    if (SamePlace(xf, r.xf)) continue;
    b2AABB box;
    r.fixture->GetShape()->ComputeAABB(&box, xf, r.child);
    // The displacement lets the tree stretch the box along the motion.
    tree_->MoveProxy(static_cast<int32>(id), box, xf.p - r.xf.p);
    r.xf = xf;
  }
}

}  // namespace ry
