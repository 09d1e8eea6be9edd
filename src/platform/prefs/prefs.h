// The preference store: int and float values by text key, kept between runs in
// <folder>/prefs.json.
//
// Each key holds one value with its type. Reading a key as the other type (GetInt on a
// key that holds a float, or the reverse) gives the caller's default. Keys are any UTF-8
// text ("Options Panel HumanInitialBloodAmount", "Has Voted For Suggestion ID 42").
//
// Writing: changes stay in memory until Save() or FlushIfDirty(), which the app calls at
// the end of every frame and at exit; a write happens only when something changed since
// the last one, so a run that sets nothing leaves no file behind. The file is replaced
// atomically (prefs.json.tmp, fsync, rename). A failed write is logged and retried at the
// next flush. Floats are stored so that reading gives back the identical 32-bit value.
//
// Reading: a temporary file left by a write that was cut short is removed first. A missing
// file is an empty store. A file that cannot be read or parsed (also one holding a NUL byte
// or nesting deeper than the layout does) is moved
// aside to prefs.json.damaged-<UTC time>, reported with Log::Error, and the store starts
// empty; the damaged file is never overwritten or deleted. A single value of the wrong type
// or out of range (a text where a number belongs, 1e39 for a float) costs only its own key:
// the key is named in a Log::Warning and left out, so its reader gets its default, and every
// other value in the file is kept.
//
// Before Open() the store lives in memory only and nothing is written.
#pragma once
#include <string>

namespace ry {

class Prefs {
 public:
  // Loads <folder>/prefs.json (creating the folder if needed), replacing the store's
  // contents. An open store is flushed and closed first. Returns false when the folder
  // cannot be created (the store then works in memory and keeps trying at each flush).
  static bool Open(const std::string& folder);
  // Flushes pending changes, then empties the store and forgets the folder.
  static void Close();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // Writes now if anything changed since the last write. True when the file on disk is
  // up to date afterwards (also when there was nothing to write).
  static bool Save();
  // The per-frame / at-exit flush: the same as Save().
  static bool FlushIfDirty();
  // Something changed that is not on disk yet.
  static bool IsDirty();

  // The folder of the open store ("" before Open) and its file.
  static std::string Folder();
  static std::string FilePath();
  // The user's data folder for the game: SDL's preference path for Ragyard
  // (needs no SDL initialisation), else $HOME/.local/share/Ragyard. No trailing slash.
  static std::string DefaultFolder();

  static constexpr const char* kFileName = "prefs.json";
};

}  // namespace ry
