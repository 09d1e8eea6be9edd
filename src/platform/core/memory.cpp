#include "platform/core/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define RY_OWN_ALLOCATOR 0  // the sanitizer's allocator keeps its own books
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RY_OWN_ALLOCATOR 0
#endif
#endif
#ifndef RY_OWN_ALLOCATOR
#define RY_OWN_ALLOCATOR 1
#endif

namespace ry::Memory {

bool ReturnUnused(std::size_t slackBytes) {
#if defined(__GLIBC__) && RY_OWN_ALLOCATOR && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  // The heap's free-space counter still counts pages already handed back, so compare with
  // what lay free after the last trim: only memory freed since then is worth a trim.
  static std::size_t freeAfterLastTrim = 0;
  std::size_t freeNow = mallinfo2().fordblks;
  if (freeNow < freeAfterLastTrim) freeAfterLastTrim = freeNow;  // reused (its pages are back in use)
  if (freeNow <= freeAfterLastTrim + slackBytes) return false;
  malloc_trim(0);
  freeAfterLastTrim = mallinfo2().fordblks;
  return true;
#else
  (void)slackBytes;
  return false;
#endif
}

}  // namespace ry::Memory
