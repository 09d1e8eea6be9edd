// Feeds the suggestion box's listing reader arbitrary server answers: it must never crash,
// hang or read past its caps, and what it returns must respect them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "suggestions/suggestion_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto ideas = SuggestionBox::ParseListing(body);
  if (ideas.size() > SuggestionBox::kMaxIdeas) std::abort();
  for (const SuggestionData& idea : ideas)
    if (idea.suggestion.size() > SuggestionBox::kMaxFieldBytes || idea.description.size() > SuggestionBox::kMaxFieldBytes)
      std::abort();
  return 0;
}
