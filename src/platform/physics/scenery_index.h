// A second broad phase beside Box2D's, holding only the fixtures that are not people's parts
// or debris: the ground, walls, items, vehicles. A ray that ignores the crowd (a person's
// balance ray looking for the ground under it) walks this small tree instead of one where
// every limb of every person sits, and so costs the same with two people or two hundred.
// What it reports is what Box2D's tree would: the tree only narrows the search, and every
// candidate is tested against its real shape where its body is now.
#pragma once
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/layers.h"

namespace ry {

class SceneryIndex {
 public:
  // The layers left out: a query may use this index only when its mask leaves them out too.
  static constexpr uint32_t kCrowdLayers = (1u << Layers::kCreature) | (1u << Layers::kGarbage);
  static bool Serves(uint32_t queryMask) { return (queryMask & kCrowdLayers) == 0; }
  // Whether fixtures built on `layer` belong here (the others are the crowd's).
  static bool Holds(int layer) { return layer >= 0 && layer < Layers::kCount && !(kCrowdLayers & (1u << layer)); }

  // A fixture just built on `layer` (the layer its shapes were built on); crowd layers are skipped.
  void Add(b2Fixture* f, int layer);
  void Remove(b2Fixture* f);
  void Clear();
  // Some body may have moved (a step, or a placement set by code): boxes are checked on the
  // next query.
  void NoteMoved() { stale_ = true; }
  // Brings the box of every fixture whose body moved up to where the body is now.
  void Refresh();

  const b2DynamicTree& tree() const { return *tree_; }
  b2Fixture* fixture(int32 proxyId) const { return records_[static_cast<size_t>(proxyId)].fixture; }
  int32 childIndex(int32 proxyId) const { return records_[static_cast<size_t>(proxyId)].child; }
  size_t size() const { return count_; }

 private:
  struct Record {
    b2Fixture* fixture = nullptr;
    int32 child = 0;
    b2Transform xf;  // the body's placement the box was worked out for
  };
  std::unique_ptr<b2DynamicTree> tree_ = std::make_unique<b2DynamicTree>();
  std::vector<Record> records_;  // by proxy id
  std::unordered_map<b2Fixture*, std::vector<int32>> proxies_;
  size_t count_ = 0;
  bool stale_ = false;
};

}  // namespace ry
