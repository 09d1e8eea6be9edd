// The save panel: a few named slots for the sandbox, each showing a picture of the scene as
// it was saved and when, with buttons to save into it, load it and empty it (pressed twice:
// the first press asks "Sure?").
//
// The slots are files in the saves folder: slot-N.json (the sandbox) and slot-N.png (its
// picture). The folder is SavesFolder when set (the game sets it from the data folder; a
// monkey run without --data-dir gets a throwaway one), else "saves" in the preferences'
// data folder. What saving, loading and filming mean is up to the game (the hooks below), so
// this panel knows nothing of what a sandbox holds.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/image.h"

namespace ry {
class GameObject;
class Label;
class UiImage;
}  // namespace ry

class SavePanel : public ry::Component {
  RY_COMPONENT(SavePanel)
 public:
  static constexpr int kSlotCount = 4;
  static constexpr float kConfirmSeconds = 3;  // real seconds a delete waits for its second press

  // Where the slots live for the whole run ("": the data folder's "saves").
  static inline std::string SavesFolder;

  // --- authored
  struct SlotView {
    ry::Ref<ry::Label> date;         // when it was saved, or "Empty"
    ry::Ref<ry::UiImage> picture;    // the scene as it was saved
    ry::Ref<ry::GameObject> load, remove;  // shown only for a slot that holds a save
    ry::Ref<ry::Label> removeText;   // "Delete", or "Sure?" after the first press
  };
  std::vector<SlotView> _slots;
  Audio::Clip _saveSound, _loadSound, _deleteSound;

  // What the game does: writes the sandbox to a file or puts one back (false with a message
  // for the player, the scene then untouched), and films the scene (empty without a screen).
  std::function<bool(const std::string& path, std::string* message)> SaveSandbox, LoadSandbox;
  std::function<ry::Image()> TakePicture;

  // --- the buttons (slots count from 1)
  void Save(int slot);
  void Load(int slot);
  void Delete(int slot);
  // Loads any save file (--load); false with the reason in `message`.
  bool LoadFile(const std::string& path, std::string* message);

  // --- readings
  std::string Folder() const;  // "" when there is none (no data folder this run)
  std::string SlotFile(int slot) const;
  std::string PictureFile(int slot) const;
  bool HasSave(int slot) const;
  // Shows what each slot holds now.
  void Refresh();

  void OnEnable() override;
  void Update() override;

 private:
  bool ValidSlot(int slot) const { return slot >= 1 && slot <= static_cast<int>(_slots.size()); }
  void WritePicture(int slot);
  void Play(const Audio::Clip& clip) const;
  int _confirmingDelete = 0;  // the slot whose delete asks "Sure?", or 0
  float _confirmLeft = 0;
};
