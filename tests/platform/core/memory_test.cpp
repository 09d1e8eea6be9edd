#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/memory.h"

namespace {
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long kb = -1;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> kb;
      break;
    }
    status.ignore(4096, '\n');
  }
  return kb;
}
}  // namespace

// A cleared crowd: many small blocks freed while a few stay, as when people are deleted but
// the scene lives on. The freed pages must go back to the system.
TEST(Memory, FreedBlocksGoBackToTheSystem) {
  if (ResidentKb() < 0) GTEST_SKIP() << "no /proc here";
  std::vector<std::unique_ptr<char[]>> crowd, survivors;
  for (int i = 0; i < 64 * 256; ++i) {  // 64 MiB in 4 KiB blocks, every block touched
    crowd.emplace_back(new char[4096]);
    for (int b = 0; b < 4096; b += 512) crowd.back()[b] = static_cast<char>(i);
    if (i % 16 == 0) survivors.emplace_back(new char[64]);  // pins the heap between the freed blocks
  }
  long busy = ResidentKb();
  crowd.clear();
  bool trimmed = ry::Memory::ReturnUnused();
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(trimmed) << "the sanitizer's allocator is left alone";
#else
  if (!trimmed) GTEST_SKIP() << "this C library can't return freed pages";
  long after = ResidentKb();
  EXPECT_LT(after, busy - 32 * 1024) << "resident " << busy << " kB with the crowd, " << after << " kB after";
  EXPECT_FALSE(ry::Memory::ReturnUnused()) << "nothing left to return";
#endif
}
