// Gives memory the game has freed back to the system. When a crowd of people is cleared
// away the heap keeps the pages it needed at the peak; without this a long session would
// hold its largest footprint to the end.
#pragma once
#include <cstddef>

namespace ry::Memory {

// Returns the heap's free pages to the system when more than `slackBytes` were freed since
// the last time it did.
// Cheap when there is little to return (a look at the heap's counters); a few milliseconds
// when there is. Does nothing where the allocator can't (other C libraries, sanitizer builds).
// Returns whether it trimmed.
bool ReturnUnused(std::size_t slackBytes = std::size_t{2} << 20);

}  // namespace ry::Memory
