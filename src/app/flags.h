// The flags of the ragyard command line, one row each. This table is the one place they are
// described: `--help`, the manual page's OPTIONS and the README's table of flags are all
// written from it (tools/flag_docs rewrites the committed two; a test checks that they agree).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Flag {
  const char* name;     // "--windowed"
  const char* args;     // what follows it, "W H"; "" for none
  const char* help;     // the --help line (a '\n' starts a continuation line)
  const char* meaning;  // the README's and the manual page's words (Markdown: `code` spans only)
};

const std::vector<Flag>& Flags();
// The row of `name` (or of its short form, -h for --help); none for an unknown flag.
const Flag* FindFlag(std::string_view name);

// `ragyard --help`.
const std::string& UsageText();
// The manual page's OPTIONS section (roff) and the README's table of flags (Markdown).
std::string ManPageOptions();
std::string ReadmeFlagTable();

// The generated part of a committed document sits between two marker lines.
struct GeneratedPart {
  const char* file;   // from the checkout's top
  const char* begin;  // the marker line before it
  const char* end;    // the marker line after it
  std::string (*write)();
};
const std::vector<GeneratedPart>& GeneratedParts();
// `text` with the lines between the part's markers replaced by `generated`; none when the
// markers are missing or out of order.
std::optional<std::string> WithGeneratedPart(const std::string& text, const GeneratedPart& part,
                                             const std::string& generated);

}  // namespace app
