// Replacing a file so that a crash at any moment leaves either the old file or the new one:
// write <file>.tmp, sync it, rename it over <file>, sync the folder. The preference store
// and the saved sandboxes both write this way.
#pragma once
#include <string>

namespace ry {

// Writes `bytes` to `path` atomically, creating its folder when needed. False with a reason
// in `why` when it could not; the old file, if any, is then untouched and no .tmp is left.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* why);

// In the browser the data folder is a copy in memory of files kept in the browser's storage
// (IndexedDB): this sends its changes there (soon, in the background; the page also sends
// them when it is hidden or closed). WriteFileAtomically calls it after each file it
// replaced; code that deletes files calls it after. Nothing to do on the desktop.
void PersistFiles();

// The temporary file WriteFileAtomically uses for `path`.
std::string AtomicTemporaryOf(const std::string& path);

}  // namespace ry
