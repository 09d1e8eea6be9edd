/*
 * Keeps the listeners under ids that count up and are not handed out again, and runs a deletion by
 * calling them before the scene is asked to destroy the root.
 */
#include "interaction/deletion.h"

#include <algorithm>

#include "platform/core/core.h"

using namespace ry;

int Deletion::Join(Listener listener) {
  int id = _nextId++;
  _listeners.emplace_back(id, std::move(listener));
  return id;
}

void Deletion::Leave(int id) {
  std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

GameObject* Deletion::RootOf(GameObject* go) {
  if (!go) return nullptr;
  Transform* t = go->transform();
  while (t->parent()) t = t->parent();
  return t->gameObject();
}

bool Deletion::IsInside(const GameObject* go, const GameObject* root) {
  if (!go || !root) return false;
  for (const Transform* t = go->transform(); t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

void Deletion::Delete(GameObject* root) {
  if (!root || root->isDestroying()) return;
  // A holder may leave (or join) while letting go: call the list as it was.
  auto listeners = _listeners;
  for (auto& [id, f] : listeners)
    if (f) f(root);
  // Comes after the listeners, which still need the hierarchy to test with IsInside what they
  // hold.
  root->scene().Destroy(root);
}
