#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/memory.h"
#include "platform/core/slab_pool.h"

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

// Components of one kind live in slabs of their own: side by side, each on its own cache
// line, their slabs going back once empty (one kept for the next spawn), and sizes the pool
// was not made for (a bigger derived kind) served by the heap.
TEST(Memory, ComponentSlabsKeepOneKindTogetherAndGiveEmptySlabsBack) {
  ry::SlabPool pool(200);
  std::vector<void*> blocks;
  for (int i = 0; i < 1000; ++i) blocks.push_back(pool.Allocate(200));
  EXPECT_EQ(pool.live(), 1000u);
  EXPECT_GE(pool.slabs(), 3u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % 64, 0u) << "block " << i;
    std::memset(blocks[i], static_cast<int>(i), 200);  // every block whole and its own
  }
  EXPECT_EQ(static_cast<char*>(blocks[1]) - static_cast<char*>(blocks[0]), 256) << "made one after another, side by side";
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[199], static_cast<unsigned char>(i));
  void* bigger = pool.Allocate(300);
  std::memset(bigger, 1, 300);
  pool.Free(bigger, 300);
  EXPECT_EQ(pool.live(), 1000u) << "a size the pool does not serve is the heap's";
  // Given back out of order: freed blocks are used again before new ones are made.
  for (size_t i = 0; i < blocks.size(); i += 2) pool.Free(blocks[i], 200);
  size_t slabs = pool.slabs();
  for (int i = 0; i < 500; ++i) blocks[static_cast<size_t>(i) * 2] = pool.Allocate(200);
  EXPECT_EQ(pool.slabs(), slabs);
  for (void* b : blocks) pool.Free(b, 200);
  EXPECT_EQ(pool.live(), 0u);
  EXPECT_EQ(pool.slabs(), 1u) << "empty slabs go back to the heap, but one";
}
