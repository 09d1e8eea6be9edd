// The wound layers of one body part: grades every impact 0..3 against the part's
// toughness, opens a wound mask in the meat layer at hard impacts (while the part's
// allowance of masks lasts) and announces every impact through OnDisclose.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "objects/impact_listener.h"
#include "platform/core/object.h"

namespace ry {
class GameObject;
class SpriteRenderer;
}  // namespace ry

// Subscribers of a disclosure, each under an id so it can leave again. A copy (a cloned
// component) starts with none: callbacks belong to the live objects that added them.
class DiscloseEvent {
 public:
  using Listener = std::function<void(int level, ry::Vec2 point)>;
  DiscloseEvent() = default;
  DiscloseEvent(const DiscloseEvent&) {}
  DiscloseEvent& operator=(const DiscloseEvent&) { return *this; }

  int Add(Listener f) {
    listeners_.emplace_back(nextId_, std::move(f));
    return nextId_++;
  }
  void Remove(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  bool empty() const { return listeners_.empty(); }
  size_t size() const { return listeners_.size(); }
  void Raise(int level, ry::Vec2 point) const {
    auto copy = listeners_;  // a listener may leave while it is told
    for (auto& [id, f] : copy)
      if (f) f(level, point);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 0;
};

class LayerDisclosure : public ImpactListener {
  RY_COMPONENT(LayerDisclosure)
 public:
  DiscloseEvent OnDisclose;
  float _toughness = 100;                          // squared speed of a grade-3 impact
  ry::Ref<ry::GameObject> _discloseMask;            // wound-mask template
  std::vector<ry::Ref<ry::SpriteRenderer>> _layers;  // 0 bruise, 1 meat, 2 bone
  bool IsFoot = false;                             // feet are ten times tougher

  // The grade of an impact of squared speed `magnitude` against `toughness`.
  static int Grade(float magnitude, float toughness);
  // Lets body parts reach OnDisclose through WoundHooks (InstallGameHooks calls it).
  static void InstallHooks();

  int limit() const { return _limit; }
  // A part put back as it was saved: as many more masks as it still had room for.
  void SetLimit(int limit) { _limit = limit < 0 ? 0 : limit; }
  // An impact of grade `level` at world `point` measured elsewhere (a blast): opens a wound
  // mask at grade 2 and above while the allowance lasts, and announces it, as a collision does.
  void Disclose(int level, ry::Vec2 point);

  void Awake() override;
  void OnCollisionEnter2D(const ry::Collision2D& collision) override;

 private:
  void PlaceWoundMask();

  int _limit = 0;  // wound masks this part may still receive
};
