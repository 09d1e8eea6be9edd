#include "creatures/grab_marks.h"

#include "creatures/body_part.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "interaction/grabber.h"
#include "objects/item.h"
#include "platform/core/game_object.h"

using namespace ry;

namespace creatures {

// Grabbing an item (held or not) marks nobody, nor does grabbing a person's hand (a hand
// dragged about clings instead) or a limb cut off from the head.
void InstallGrabMarks() {
  Grabber::MarkPerson = [](GameObject* grabbed) {
    if (grabbed->GetComponentInParent<Item>()) return;
    BodyPart* part = grabbed->GetComponentInParent<BodyPart>();
    if (!part || part->DisconnectedFromHead) return;
    if (grabbed->GetComponentInParent<Hand>()) return;
    if (Human* h = part->Creature.get()) h->IsGrabbedByTool = true;
  };
  Grabber::UnmarkPerson = [](GameObject* grabbed) {
    if (BodyPart* part = grabbed->GetComponentInParent<BodyPart>())
      if (Human* h = part->Creature.get()) h->IsGrabbedByTool = false;
  };
}

}  // namespace creatures
