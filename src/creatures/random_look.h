// People who differ: each new person gets a skin tone, a hair style and colour and a face
// from the template's choices. The choice follows the clothes colours that RandomColor drew
// for the same person, so it takes no random numbers of its own and every run plays out as
// before; two people dressed alike are rare, and so are two who look alike. With the
// option RandomFlipOnSpawn on, a new person also faces left or right at random, as new
// objects are mirrored.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/sprite_renderer.h"

struct RandomLookDef {
  std::vector<ry::Ref<ry::SpriteRenderer>> _nearSkin;  // skin on the near side
  std::vector<ry::Ref<ry::SpriteRenderer>> _farSkin;   // drawn a shade darker
  float _farShade = 0.86f;                             // far skin = tone times this
  ry::Ref<ry::SpriteRenderer> _hair;
  ry::Ref<ry::SpriteRenderer> _face;
  ry::Ref<ry::SpriteRenderer> _clothesSeed;  // a clothes piece whose colour picks the look
  std::vector<ry::Color> _skinTones;
  std::vector<ry::Color> _hairColors;
  std::vector<std::string> _hairStyles;  // sprite names; "" for none (bald)
  std::vector<std::string> _faces;       // sprite names
};

class RandomLook : public ry::Component {
  RY_COMPONENT(RandomLook)
 public:
  RandomLook() = default;
  explicit RandomLook(RandomLookDef def) : _def(std::move(def)) {}
  const RandomLookDef& definition() const { return _def; }

  // What was chosen, as indices into the template's lists.
  struct Choice {
    size_t skinTone = 0, hairColor = 0, hairStyle = 0, face = 0;
  };
  const Choice& choice() const { return _choice; }
  // The choice a clothes colour leads to, for lists of the given sizes.
  static Choice ChoiceFor(ry::Color seed, size_t tones, size_t hairColors, size_t hairStyles, size_t faces);

  // Picks and applies the look again from the clothes as they are now (after RandomColor's
  // Dress).
  void ApplyLook();

  void Awake() override;
  void Start() override;

 private:
  RandomLookDef _def;
  Choice _choice;
};
