// The delete panel. In object mode a tap on (or next to) a movable thing deletes the whole
// thing it belongs to: a tap on a person's arm deletes the person. In area mode the player
// drags a rectangle over the scene, and on release everything movable inside it goes. The
// mode button flips between the two; every opening starts in object mode. While a rectangle
// is being dragged the camera does not pan (it reads IsUsingSelector).
#pragma once
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class GameObject;
class Label;
}  // namespace ry

class DeletePanel : public ry::Component {
  RY_COMPONENT(DeletePanel)
 public:
  // A selection rectangle is being dragged.
  static inline bool IsUsingSelector = false;

  // --- authored
  ry::Ref<ry::GameObject> _selectObjectMessage;  // hint shown in object mode
  ry::Ref<ry::GameObject> _selectAreaMessage;    // hint shown in area mode while nothing is dragged
  // The rectangle shown while dragging: spans one world unit from its origin towards +x
  // and -y, so scaling it by the drag covers what the release deletes. Its first collider
  // is made a trigger when placed.
  ry::Ref<ry::GameObject> _selectorTemplate;
  // One, at random, where a tap deletes something or over a rectangle that deleted anything.
  std::vector<Audio::Clip> _deleteSounds;
  ry::Ref<ry::Label> _modeText;  // the mode button's caption: "Object" or "Area"

  // --- for the mode button
  void SwitchSelectionMode();

  bool areaSelectionMode() const { return _areaSelectionMode; }
  ry::GameObject* selectorInstance() const { return _selectorInstance.get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void DeleteUnderTap();
  void StartArea();
  void DragArea();
  void FinishArea();
  void DropUnfinishedArea();
  void PlayDeleteSound(ry::Vec2 at);
  void ShowMode();

  bool _areaSelectionMode = false;
  ry::Ref<ry::GameObject> _selectorInstance;
  ry::Vec3 _dragStartPoint;
};
