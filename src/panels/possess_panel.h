// The possess panel: take one object (never a person) and handle it directly. While the
// panel is open, the object that the grab tool picks up is possessed: it hangs still in the
// air, and a ring of eight buttons in the world follows it every frame: rotate left and
// right and scale up and down (held), copy, freeze or thaw, use (things usable without a
// person, such as a firearm: used where it points) and mirror. The ring stays whole on
// screen, clear of the toolbar, and the button being held stays under the finger. When the
// possessed object is gone (blown up, deleted, cleaned away) the possession ends with it.
// Closing the panel lets it fall again; a frozen object stays frozen.
#pragma once
#include <array>
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ry {
class GameObject;
class Rigidbody2D;
class SpriteRenderer;
class Label;
}  // namespace ry
class Usable;

class PossessPanel : public ry::Component {
  RY_COMPONENT(PossessPanel)
 public:
  // How small and how large a held scale may make an object, as a factor on each axis (the
  // size of a mirrored side counts without its sign). A collider of zero or turned-inside-out
  // size cannot take part in the physics, and one larger than the playground swallows it.
  static constexpr float kSmallestScale = 0.2f;
  static constexpr float kLargestScale = 5.0f;

  // --- authored
  ry::Ref<ry::GameObject> Message;      // hint shown while nothing is possessed
  ry::Ref<ry::GameObject> WorldCanvas;  // world-space canvas of the eight buttons
  float WorldCanvasZOffset = -10;       // z given to the buttons
  ry::Ref<ry::GameObject> UseButton, FlipButton, LeftButton, RightButton, ScaleUpButton, ScaleDownButton, CopyButton,
      FreezeButton;
  ry::Ref<ry::Label> FreezeButtonText;  // "Freeze" or "Thaw"
  float AngleChangeSpeed = 50;          // degrees per second of scaled time
  float ScaleChangeSpeed = 50;          // scale per second of scaled time
  float ButtonsOffset = 0.5f;           // world units between the sprites' edges and the buttons
  std::vector<Audio::Clip> _copySounds;    // one, at random, where a copy appears
  std::vector<Audio::Clip> _freezeSounds;  // on freezing and on thawing

  // --- state
  float Angle = 0;  // target rotation of the body, degrees
  bool UseFixedAngle = false;
  bool IsFrozen = false;
  ry::Ref<ry::GameObject> PossessedObject;
  ry::Ref<ry::Rigidbody2D> PossessedRigidBody;
  std::vector<ry::Ref<ry::SpriteRenderer>> PossessedSpriteRenderers;

  // --- for the buttons (rotate and scale advance one frame's worth per call: held buttons)
  void IncreaseAngle();
  void DecreaseAngle();
  void ScaleUp();
  void ScaleDown();
  // The copy, at the top of the hierarchy (none when nothing is possessed).
  ry::GameObject* Copy();
  void FreezeUnfreeze();
  void Use();
  void Flip();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  // The possessed body while its object is still in the scene (none once it is deleted).
  ry::Rigidbody2D* Body() const;
  Usable* FirstUsable() const;
  void Possess(ry::GameObject* grabbed);
  void Turn(float direction);
  void ChangeScale(float amount);
  void PlaceButtons();
  void SetFreezeCaption();
  // Nothing is possessed any more: the ring goes and the hint asks for another object.
  void EndPossession();

  // The ring's columns (world x: left of the sprites, over their middle, right of them) and
  // rows (world y: above, level, below).
  struct RingGrid {
    float x[3], y[3];
  };
  struct RingPlace {
    const ry::Ref<ry::GameObject>& button;
    int column, row;
  };
  std::array<RingPlace, 8> RingPlaces() const;
  static bool IsHeld(const ry::Ref<ry::GameObject>& button);
  void KeepInView(RingGrid& grid) const;

  bool _isPossessing = false;  // an object was possessed and the ring shows for it
};
