#include "objects/game_hooks.h"

#include "creatures/body_part.h"
#include "creatures/grab_marks.h"
#include "creatures/hand.h"
#include "objects/audio.h"
#include "objects/layer_disclosure.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

// A body part's sound starts where the part is and follows it (it has no impact point of
// its own: playing it at the world's origin would put it far from the part).
void InstallBodyPartSounds() {
  BodyPart::MakeSound = [](const std::string& clip, GameObject* leader, float volume, int priority, bool reverse) {
    Audio* audio = Audio::Instance;
    if (!audio) {
      static bool warned = false;
      if (!warned) Log::Warning("A body part's sound \"" + clip + "\" was not played: the scene has no Audio; add one (content::AddAudio).");
      warned = true;
      return;
    }
    Vec2 at = leader ? leader->transform()->position().xy() : AudioListener::position();
    audio->MakeSound(AudioClips::Get(clip), at, leader, volume, static_cast<uint8_t>(priority), reverse);
  };
}

}  // namespace

void InstallGameHooks() {
  creatures::InstallGrabMarks();
  creatures::InstallHandHooks();
  LayerDisclosure::InstallHooks();
  InstallBodyPartSounds();
}
