#include "platform/core/slab_pool.h"

#include <cstdlib>
#include <mutex>

namespace ry {

namespace {
constexpr std::size_t kLine = 64;
// Blocks come and go on the main thread; the lock keeps any other thread that makes one safe.
std::mutex& PoolLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
}  // namespace

struct alignas(64) SlabPool::Slab {
  SlabPool* pool;
  Slab* prev;
  Slab* next;
  void* free;           // blocks given back, each holding the next
  std::size_t live;     // blocks in use
  std::size_t bumped;   // blocks handed out from the untouched end
  unsigned char* Block(std::size_t i) { return reinterpret_cast<unsigned char*>(this) + sizeof(Slab) + i * pool->slot_; }
};

SlabPool::SlabPool(std::size_t size) : size_(size) {
  // Small blocks share cache lines; bigger ones each start a line of their own.
  std::size_t slot = size <= 32 ? (size + 15) / 16 * 16 : (size + kLine - 1) / kLine * kLine;
  std::size_t capacity = slot ? (kSlabBytes - sizeof(Slab)) / slot : 0;
  if (capacity >= 4) {  // big kinds (few of them) stay on the heap
    slot_ = slot;
    capacity_ = capacity;
  }
}

SlabPool::~SlabPool() {
  if (spare_) {
    spare_->~Slab();
    std::free(spare_);
  }
}

SlabPool::Slab* SlabPool::NewSlab() {
  if (Slab* s = spare_) {
    spare_ = nullptr;
    return s;
  }
  void* mem = std::aligned_alloc(kSlabBytes, kSlabBytes);
  if (!mem) throw std::bad_alloc();
  ++slabs_;
  Slab* s = new (mem) Slab{this, nullptr, nullptr, nullptr, 0, 0};
  return s;
}

void SlabPool::Unlink(Slab* s) {
  if (s->prev) s->prev->next = s->next;
  else if (open_ == s) open_ = s->next;
  if (s->next) s->next->prev = s->prev;
  s->prev = s->next = nullptr;
}

void SlabPool::PushOpen(Slab* s) {
  s->prev = nullptr;
  s->next = open_;
  if (open_) open_->prev = s;
  open_ = s;
}

void* SlabPool::Allocate(std::size_t size) {
  if (!Serves(size)) return ::operator new(size);
  std::lock_guard<std::mutex> lock(PoolLock());
  if (!open_) PushOpen(NewSlab());
  Slab* s = open_;
  void* p;
  if (s->free) {
    p = s->free;
    s->free = *static_cast<void**>(p);
  } else {
    p = s->Block(s->bumped++);
  }
  ++s->live;
  ++live_;
  if (s->live == capacity_) Unlink(s);  // full: off the open list until a block comes back
  return p;
}

void SlabPool::Free(void* p, std::size_t size) {
  if (!p) return;
  if (!Serves(size)) {
    ::operator delete(p);
    return;
  }
  std::lock_guard<std::mutex> lock(PoolLock());
  Slab* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t{kSlabBytes} - 1));
  bool wasFull = s->live == capacity_;
  *static_cast<void**>(p) = s->free;
  s->free = p;
  --s->live;
  --live_;
  if (wasFull) PushOpen(s);
  if (s->live == 0) {
    Unlink(s);
    if (!spare_) {
      s->free = nullptr;
      s->bumped = 0;
      spare_ = s;
    } else {
      --slabs_;
      s->~Slab();
      std::free(s);
    }
  }
}

}  // namespace ry
