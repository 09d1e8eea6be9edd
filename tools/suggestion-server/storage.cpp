/*
 * Builds whole ideas in listing order: the ranking sets the order, a map by id supplies the texts,
 * and ids that Get did not find are skipped.
 */
#include <algorithm>
#include <unordered_map>

#include "storage.h"

namespace suggestion_server {

std::vector<Idea> Storage::List(int limit) {
  std::vector<Ranked> ranking = Ranking(limit);
  std::vector<int> ids;
  for (const Ranked& r : ranking) ids.push_back(r.id);
  std::unordered_map<int, Idea> byId;
  for (Idea& idea : Get(ids)) byId[idea.id] = std::move(idea);
  std::vector<Idea> out;
  for (const Ranked& r : ranking)
    if (auto it = byId.find(r.id); it != byId.end()) out.push_back(std::move(it->second));
  return out;
}

}  // namespace suggestion_server
