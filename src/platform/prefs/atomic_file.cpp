/*
 * Replaces a file's contents through a temporary sibling. The order matters: the bytes are
 * written, synced and closed before the rename exposes them under the final name. A failure up to
 * the rename fills why and returns false; nothing after it changes the result.
 */
#include "platform/prefs/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace ry {
namespace {

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// write may take fewer bytes than asked: if 4 of 10 go out, the next pass starts 4 further on with
// 6 left. Empty text succeeds without a call.
bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string AtomicTemporaryOf(const std::string& path) { return path + ".tmp"; }

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
  const fs::path file = path;
  fs::path folder = file.parent_path();
  // A bare name such as "prefs.json" has an empty parent, which means the current folder.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *why = "cannot create the folder: " + ec.message();
    return false;
  }
  const std::string tmp = AtomicTemporaryOf(path);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = ErrnoText("cannot create the temporary file");
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  // The reason is built here because close and unlink below may change errno.
  if (!ok) *why = ErrnoText("write failed");
  if (ok && ::fsync(fd) != 0) {
    *why = ErrnoText("fsync failed");
    ok = false;
  }
  // The descriptor is closed even after a failure; testing ok second keeps the first reason.
  if (::close(fd) != 0 && ok) {
    *why = ErrnoText("close failed");
    ok = false;
  }
  if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) {
    *why = ErrnoText("rename failed");
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; the data is already safe if this fails.
  int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  PersistFiles();
  return true;
}

void PersistFiles() {
#if defined(__EMSCRIPTEN__)
  // The page's script (web/shell.html) batches these into one IndexedDB sync at a time.
  EM_ASM({
    if (Module.persistFiles) Module.persistFiles();
  });
#endif
}

}  // namespace ry
