// Checks on JSON text before a parser sees it. Files and scripts come from outside the
// game, and the parser recurses once per level of nesting.
#pragma once
#include <string_view>

namespace ry {

// How deep arrays and objects nest in `text` (outside strings), stopping early once past
// `limit`.
int JsonNestingDepth(std::string_view text, int limit);

}  // namespace ry
