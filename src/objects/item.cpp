#include "objects/item.h"

#include "creatures/body_part.h"
#include "creatures/human.h"
#include "platform/core/core.h"

using namespace ry;

void Item::Take(Human* creature) {
  _isTaken = true;
  _creature = creature;
  _bodyPart = gameObject()->GetComponentInParent<BodyPart>();
}

void Item::Drop() {
  _isTaken = false;
  _creature = nullptr;
  _bodyPart = nullptr;
}

void Item::Use() { Usable::Use(); }
