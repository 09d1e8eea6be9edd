#include "creatures/grab_marks.h"

#include "creatures/body_part.h"
#include "creatures/human.h"
#include "interaction/grabber.h"
#include "platform/core/game_object.h"

using namespace ry;

namespace creatures {

// A hand marks nobody when grabbed (it clings instead); until hands have their own
// component, a hand is the body part named so.
void InstallGrabMarks() {
  Grabber::MarkPerson = [](GameObject* grabbed) {
    BodyPart* part = grabbed->GetComponentInParent<BodyPart>();
    if (!part || part->DisconnectedFromHead) return;
    if (part->name().find("Hand") != std::string::npos) return;
    if (Human* h = part->Creature.get()) h->IsGrabbedByTool = true;
  };
  Grabber::UnmarkPerson = [](GameObject* grabbed) {
    if (BodyPart* part = grabbed->GetComponentInParent<BodyPart>())
      if (Human* h = part->Creature.get()) h->IsGrabbedByTool = false;
  };
}

}  // namespace creatures
