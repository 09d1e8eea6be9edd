// Where components live: each kind of component in slabs of its own, so the thousands of one
// kind a crowd has (every body part of every person) sit side by side in memory, in the order
// they were made, instead of among the pictures, masks and stains made with them. The frame's
// walks over body parts, arms and bodies then read a few streams of memory in order rather
// than one scattered block per component.
// Empty slabs go back to the heap (one is kept for the next spawn), so clearing a crowd
// returns its memory as before. Sanitizer builds use the plain heap, which checks each block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace ry {

class SlabPool {
 public:
  explicit SlabPool(std::size_t size);
  ~SlabPool();  // gives back the spare slab; blocks still in use keep theirs
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;
  // A block of the pool's size, or a plain heap block for sizes the pool does not serve.
  void* Allocate(std::size_t size);
  void Free(void* p, std::size_t size);

  static constexpr std::size_t kSlabBytes = 64 * 1024;
  std::size_t slabs() const { return slabs_; }
  std::size_t live() const { return live_; }

 private:
  struct Slab;
  bool Serves(std::size_t size) const { return size == size_ && slot_ != 0; }
  Slab* NewSlab();
  void Unlink(Slab* s);
  void PushOpen(Slab* s);

  std::size_t size_;
  std::size_t slot_ = 0;      // bytes per block: the size rounded up to a cache line (0: not pooled)
  std::size_t capacity_ = 0;  // blocks per slab
  Slab* open_ = nullptr;      // slabs with a free block
  Slab* spare_ = nullptr;     // one empty slab kept back
  std::size_t slabs_ = 0, live_ = 0;
};

// One pool per kind of component, made on first use and kept to the end of the run (a
// component freed while the program exits still finds its pool).
template <class T> SlabPool& PoolFor() {
  static SlabPool* pool = new SlabPool(sizeof(T));
  return *pool;
}

}  // namespace ry

#if defined(__SANITIZE_ADDRESS__)
#define RY_SLAB_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RY_SLAB_POOLS 0
#endif
#endif
#ifndef RY_SLAB_POOLS
#define RY_SLAB_POOLS 1
#endif

namespace ry {
// For std::allocate_shared: the blocks of shared state (the handles game code holds objects
// by) come from a pool of their own, side by side.
template <class T> struct PoolAllocator {
  using value_type = T;
  PoolAllocator() = default;
  template <class U> PoolAllocator(const PoolAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(n == 1 ? PoolFor<T>().Allocate(sizeof(T)) : ::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) {
    if (n == 1) PoolFor<T>().Free(p, sizeof(T));
    else ::operator delete(p);
  }
  template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }
  template <class U> bool operator!=(const PoolAllocator<U>&) const { return false; }
};
}  // namespace ry

#if RY_SLAB_POOLS
#define RY_POOLED(T)                                                                                   \
 public:                                                                                               \
  static void* operator new(std::size_t n) { return ::ry::PoolFor<T>().Allocate(n); }                 \
  static void operator delete(void* p, std::size_t n) { ::ry::PoolFor<T>().Free(p, n); }              \
                                                                                                       \
 private:
#else
#define RY_POOLED(T)
#endif
