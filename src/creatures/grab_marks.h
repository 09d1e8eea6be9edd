// How the grab tool marks the person it holds: grabbing a part that still belongs to the
// head marks its person as held (which makes it go limp); releasing unmarks it.
#pragma once

namespace creatures {
void InstallGrabMarks();
}
