/*
 * Measures how deep JSON text nests in one pass without recursion, and trims a reader's error so
 * it can be quoted. The two functions share no state.
 */
#include "platform/core/json_text.h"

#include <algorithm>

#include "platform/core/log.h"

namespace ry {

int JsonNestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 2, "[[[" returns 3 at its third bracket and the rest is not read.
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::string JsonErrorText(const std::string& readerError, size_t mostBytes) {
  if (readerError.size() <= mostBytes) return Log::Printable(readerError);
  size_t cut = mostBytes;  // at a whole character, when the text is UTF-8 there
  // Three steps back are enough, as a UTF-8 character has at most three continuation bytes.
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(readerError[cut]) & 0xC0) == 0x80; ++back) --cut;
  return Log::Printable(readerError.substr(0, cut)) + "...";
}

}  // namespace ry
