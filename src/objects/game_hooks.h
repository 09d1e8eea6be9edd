// The one place where the game connects its lower layers to the code above them: the grab
// tool's person marks, the wound layers' hits on body parts and the body parts' sounds. The
// game calls it before building a scene, and so do the test fixtures; a hook called before
// this ran does nothing and says so once, naming itself.
#pragma once

void InstallGameHooks();
