// Taking a person or an object out of the scene on the player's behalf (the delete panel).
//
// Whatever holds on to another object joins here and lets go of everything in the
// hierarchy that is about to go: the grab tool's springs now, and as they arrive a hand's
// item, a blade stuck in a person, the person under control. So a holder lets go within
// the frame of the deletion, not only once its reference reads as none at the frame's end,
// and nothing is left half holding a thing that is gone.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace ry {
class GameObject;
}

class Deletion {
 public:
  // Called with the root of what is about to be deleted.
  using Listener = std::function<void(ry::GameObject* root)>;

  // Holders join when enabled and leave when disabled; the id is for Leave.
  static int Join(Listener listener);
  static void Leave(int id);

  // Lets every holder let go of `root` and everything below it, then destroys it at the end
  // of the frame. None, or a root already on its way out, is left alone.
  static void Delete(ry::GameObject* root);
  // The topmost object above `go` (or `go` itself): what a delete takes with it.
  static ry::GameObject* RootOf(ry::GameObject* go);
  // `go` is `root` or lies below it.
  static bool IsInside(const ry::GameObject* go, const ry::GameObject* root);

 private:
  static inline std::vector<std::pair<int, Listener>> _listeners;
  static inline int _nextId = 1;
};
