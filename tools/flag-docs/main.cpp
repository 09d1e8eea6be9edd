// ry_flag_docs CHECKOUT: rewrites the flag parts of the README's table and of the manual page
// from the table of flags (src/app/flags.cpp). With --check it only says which are out of
// date and exits 1 if any is.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/flags.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 + (check ? 1 : 0)) {
    std::fprintf(stderr, "usage: ry_flag_docs [--check] CHECKOUT\n");
    return 2;
  }
  const std::string root = argv[argc - 1];
  int stale = 0;
  for (const app::GeneratedPart& part : app::GeneratedParts()) {
    const std::string path = root + "/" + part.file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "ry_flag_docs: cannot read %s\n", path.c_str());
      return 1;
    }
    const auto written = app::WithGeneratedPart(text.str(), part, part.write());
    if (!written) {
      std::fprintf(stderr, "ry_flag_docs: %s lacks the marker lines \"%s\" and \"%s\"\n", path.c_str(), part.begin, part.end);
      return 1;
    }
    if (*written == text.str()) continue;
    ++stale;
    if (check) {
      std::printf("%s: the flags are out of date\n", part.file);
      continue;
    }
    std::ofstream(path, std::ios::binary) << *written;
    std::printf("%s: flags rewritten\n", part.file);
  }
  return check && stale ? 1 : 0;
}
