// Checks on JSON text before a parser sees it. Files and scripts come from outside the
// game, and the parser recurses once per level of nesting.
#pragma once
#include <string>
#include <string_view>

namespace ry {

// How deep arrays and objects nest in `text` (outside strings), stopping early once past
// `limit`.
int JsonNestingDepth(std::string_view text, int limit);

// The JSON reader's error, fit to quote in a reason: its excerpt of the input written as
// printable text (see Log::Printable), cut at a whole character after `mostBytes` of it.
std::string JsonErrorText(const std::string& readerError, size_t mostBytes = 160);

}  // namespace ry
