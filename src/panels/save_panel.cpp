/*
 * Treats the disk as the record of what each slot holds: a slot counts as saved exactly when its
 * JSON file exists, and its picture is an optional extra. Save, Load and Delete take a slot
 * number, work through the hooks or the file system and report by toast. Refresh then rebuilds
 * what a slot shows by looking at the files again, so nothing about them is cached here. The
 * pending delete is shared state: Delete arms it, Update lets it run out, and Save, Load or
 * enabling the panel cancels it.
 */
#include "panels/save_panel.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "panels/message_toast.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/prefs/atomic_file.h"
#include "platform/prefs/prefs.h"
#include "platform/render/sprite.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"

using namespace ry;
namespace fs = std::filesystem;

namespace {

// A picture file larger than this (or of more pixels) is not one the game wrote.
constexpr uintmax_t kMostPictureBytes = 8u << 20;
constexpr int64_t kMostPicturePixels = 4096 * 4096;

// Ignores an unset or destroyed object and calls SetActive only on a real change, so repeated
// refreshes don't toggle anything.
void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}

// When the file was last written, in the player's local time: "24 Dec 2026 00:10".
std::string WhenWritten(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  std::time_t t = st.st_mtime;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%d %b %Y %H:%M", &tm);
  return buf;
}

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Whether a slot's picture is one the game could have written: a PNG (whatever the name says, the
// image reader takes any format) of a sane size, checked without multiplying in int.
bool IsSlotPicture(const std::string& file) {
  std::error_code ec;
  // The order matters: a size is asked only of a regular file. If that fails, file_size returns
  // the largest uintmax_t, which is already over the limit.
  if (!IsFile(file) || fs::file_size(file, ec) > kMostPictureBytes || ec) return false;
  static constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char head[8] = {};
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head || std::memcmp(head, kPngSignature, sizeof head) != 0) return false;
  } else {
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // stbi_info reads the dimensions without decoding the pixels, so an oversized picture is refused
  // before it costs memory. For example, 65536 x 65536 is 2^32, which doesn't fit a 32-bit int but
  // as int64_t is plainly above the limit of 16777216.
  return stbi_info(file.c_str(), &w, &h, &channels) && w > 0 && h > 0 &&
         static_cast<int64_t>(w) * static_cast<int64_t>(h) <= kMostPicturePixels;
}

// Callback for stb's PNG writer; context is the std::string that WritePicture passes. It appends
// because the data may arrive in several pieces.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

std::string SavePanel::Folder() const {
  if (!SavesFolder.empty()) return SavesFolder;
  const std::string data = Prefs::Folder();
  return data.empty() ? std::string() : (fs::path(data) / "saves").string();
}

// An empty folder gives an empty path; joining it anyway would give a relative "slot-1.json" in
// the working directory.
std::string SavePanel::SlotFile(int slot) const {
  const std::string folder = Folder();
  return folder.empty() ? folder : (fs::path(folder) / ("slot-" + std::to_string(slot) + ".json")).string();
}

std::string SavePanel::PictureFile(int slot) const {
  const std::string folder = Folder();
  return folder.empty() ? folder : (fs::path(folder) / ("slot-" + std::to_string(slot) + ".png")).string();
}

bool SavePanel::HasSave(int slot) const { return ValidSlot(slot) && !Folder().empty() && IsFile(SlotFile(slot)); }

void SavePanel::OnEnable() {
  _confirmingDelete = 0;
  // A save cut short (the game killed mid-write) leaves its temporary file; the slot itself is whole.
  for (int slot = 1; slot <= static_cast<int>(_slots.size()) && !Folder().empty(); ++slot)
    for (const std::string& file : {SlotFile(slot), PictureFile(slot)}) {
      std::error_code ec;
      const std::string tmp = AtomicTemporaryOf(file);
      // symlink_status doesn't follow links, so only a regular file under the temporary name is
      // removed. A missing one is simply skipped.
      if (fs::symlink_status(tmp, ec).type() == fs::file_type::regular) fs::remove(tmp, ec);
    }
  Refresh();
}

void SavePanel::Update() {
  if (_confirmingDelete == 0) return;
  // Unscaled time lets the question expire even while the game is paused or in slow motion.
  _confirmLeft -= Time::unscaledDeltaTime();
  if (_confirmLeft > 0) return;
  _confirmingDelete = 0;
  Refresh();
}

void SavePanel::Refresh() {
  for (int slot = 1; slot <= static_cast<int>(_slots.size()); ++slot) {
    // Slots count from 1 and the vector from 0, so slot 1 is _slots[0].
    SlotView& view = _slots[static_cast<size_t>(slot - 1)];
    const bool saved = HasSave(slot);
    if (Label* date = view.date.get()) date->text = saved ? WhenWritten(SlotFile(slot)) : "Empty";
    Show(view.load, saved);
    Show(view.remove, saved);
    if (Label* text = view.removeText.get()) text->text = _confirmingDelete == slot ? "Sure?" : "Delete";
    if (UiImage* picture = view.picture.get()) {
      const Sprite* shown = nullptr;
      const std::string file = PictureFile(slot);
      if (saved && IsSlotPicture(file))
        shown = Sprites::Load("Save Slot " + std::to_string(slot) + " Picture", file);
      picture->sprite = shown;
      picture->color = shown ? Color{1, 1, 1, 1} : Color{0.12f, 0.14f, 0.18f, 1};
    }
  }
}

void SavePanel::Play(const Audio::Clip& clip) const {
  if (Audio* audio = Audio::Instance) audio->MakeSound(clip, AudioListener::position(), nullptr, 1, 128, false);
}

// Runs only after the sandbox itself was written; a failure here is at most logged and doesn't
// undo the save.
void SavePanel::WritePicture(int slot) {
  const std::string file = PictureFile(slot);
  Image picture = TakePicture ? TakePicture() : Image{};
  std::error_code ec;
  if (picture.empty()) {
    fs::remove(file, ec);  // no screen this run: no picture rather than an old one
    return;
  }
  std::string png;
  // Four bytes per RGBA pixel, with rows packed: a picture 320 wide has a stride of 1280 bytes.
  if (!stbi_write_png_to_func(AppendBytes, &png, picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4))
    return;
  std::string why;
  if (!WriteFileAtomically(file, png, &why)) Log::Warning("The picture of save slot " + std::to_string(slot) + " was not written: " + why);
}

void SavePanel::Save(int slot) {
  if (!ValidSlot(slot)) return;
  _confirmingDelete = 0;
  if (Folder().empty()) {
    MessageToast::Show("Cannot save: this run has no data folder.");
    return;
  }
  std::string message;
  if (!SaveSandbox) {
    Log::Error("SavePanel on \"" + gameObject()->name() + "\" has no SaveSandbox hook; the game's interface sets it");
    return;
  }
  // The picture follows only a successful save, so a failed one doesn't pair a new picture with
  // older contents. In that case the hook's message is shown without the slot prefix.
  if (SaveSandbox(SlotFile(slot), &message)) {
    WritePicture(slot);
    Play(_saveSound);
    message = "Slot " + std::to_string(slot) + ": " + message;
  }
  MessageToast::Show(message);
  Refresh();
}

void SavePanel::Load(int slot) {
  if (!ValidSlot(slot)) return;
  _confirmingDelete = 0;
  // The file may have gone since the buttons were last drawn, so it is checked again and the view
  // brought up to date.
  if (!HasSave(slot)) {
    MessageToast::Show("Slot " + std::to_string(slot) + " is empty.");
    Refresh();
    return;
  }
  std::string message;
  LoadFile(SlotFile(slot), &message);
  MessageToast::Show(message);
}

// `message` must not be null, since it is written without a check. The path needn't belong to a
// slot.
bool SavePanel::LoadFile(const std::string& path, std::string* message) {
  if (!LoadSandbox) {
    *message = "Loading is not available in this scene.";
    return false;
  }
  if (!LoadSandbox(path, message)) return false;
  Play(_loadSound);
  return true;
}

void SavePanel::Delete(int slot) {
  if (!HasSave(slot)) return;
  // Only a second press on the same slot deletes. Pressing slot 1 and then slot 2 moves the
  // question to slot 2 and restarts the countdown.
  if (_confirmingDelete != slot) {
    _confirmingDelete = slot;
    _confirmLeft = kConfirmSeconds;
    Refresh();
    return;
  }
  _confirmingDelete = 0;
  std::error_code ec;
  // The JSON goes first: if it can't be removed, the picture stays with it. A file that is already
  // gone sets no error and counts as emptied.
  fs::remove(SlotFile(slot), ec);
  if (ec) {
    MessageToast::Show("Cannot empty slot " + std::to_string(slot) + ": " + ec.message());
  } else {
    // An error here is ignored, because Refresh shows no picture for a slot without its JSON.
    fs::remove(PictureFile(slot), ec);
    PersistFiles();
    Play(_deleteSound);
    MessageToast::Show("Slot " + std::to_string(slot) + " is empty now.");
  }
  Refresh();
}
