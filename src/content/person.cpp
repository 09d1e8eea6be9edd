#include "content/person.h"

#include <map>
#include <memory>
#include <string>

#include "content/assets.h"
#include "content/effects.h"
#include "creatures/appearance.h"
#include "creatures/body_part.h"
#include "creatures/human.h"
#include "creatures/ragdoll_support.h"
#include "objects/layer_disclosure.h"
#include "objects/layer_disclosure_adder.h"
#include "objects/splatter.h"
#include "platform/anim/anim.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace ry;

namespace content {

namespace {

enum class Shape { Capsule, Box, Circle };

struct PartSpec {
  const char* name;
  const char* art;         // person_<art>, and its clothes
  int parent;              // index into the list, -1 for the hips
  const char* attachAt;    // the parent's sprite point this part's pivot sits on
  float lower, upper;      // joint limits, degrees (facing right: positive turns forward)
  bool vital, breakable;
  Shape shape;
  int order;               // drawing order of the skin (clothes draw above it)
  bool back;               // on the far side: drawn darker
  const char* clothes;     // clothes sprite over the skin, or null
};

// Drawing order back to front: far arm, far leg, hips, navel, chest, near leg, head, near arm.
const PartSpec kParts[] = {
    {"Hips", "hips", -1, nullptr, -10, 10, false, false, Shape::Box, 300, false, "pants_hips"},
    {"Navel", "navel", 0, "navel", -15, 25, false, false, Shape::Box, 400, false, "shirt_navel"},
    {"Chest", "chest", 1, "chest", -15, 25, true, false, Shape::Box, 500, false, "shirt_chest"},
    {"Head", "head", 2, "neck", -40, 40, true, false, Shape::Circle, 700, false, nullptr},
    {"Front Upper Arm", "upper_arm", 2, "shoulder", -60, 170, false, true, Shape::Capsule, 800, false, "shirt_upper_arm"},
    {"Front Forearm", "forearm", 4, "elbow", 0, 150, false, true, Shape::Capsule, 810, false, "shirt_forearm"},
    {"Front Hand", "hand", 5, "wrist", -60, 60, false, true, Shape::Circle, 820, false, nullptr},
    {"Back Upper Arm", "upper_arm", 2, "shoulder", -60, 170, false, true, Shape::Capsule, 100, true, "shirt_upper_arm"},
    {"Back Forearm", "forearm", 7, "elbow", 0, 150, false, true, Shape::Capsule, 110, true, "shirt_forearm"},
    {"Back Hand", "hand", 8, "wrist", -60, 60, false, true, Shape::Circle, 120, true, nullptr},
    {"Front Thigh", "thigh", 0, "thigh", -30, 120, false, true, Shape::Capsule, 600, false, "pants_thigh"},
    {"Front Shin", "shin", 10, "knee", -150, 0, false, true, Shape::Capsule, 610, false, "pants_shin"},
    {"Front Foot", "foot", 11, "ankle", -30, 30, false, true, Shape::Box, 620, false, "shoe_foot"},
    {"Back Thigh", "thigh", 0, "thigh", -30, 120, false, true, Shape::Capsule, 200, true, "pants_thigh"},
    {"Back Shin", "shin", 13, "knee", -150, 0, false, true, Shape::Capsule, 210, true, "pants_shin"},
    {"Back Foot", "foot", 14, "ankle", -30, 30, false, true, Shape::Box, 220, true, "shoe_foot"},
};
constexpr int kPartCount = sizeof(kParts) / sizeof(kParts[0]);

const Color kSkin{1.0f, 0.84f, 0.72f, 1};
const Color kSkinFar{0.86f, 0.71f, 0.6f, 1};
const Color kHair{0.33f, 0.22f, 0.15f, 1};

const Sprite* Art(const std::string& name) {
  const Sprite* s = Sprites::Get(name);
  return s ? s : Sprites::Square();
}

// The centre of a sprite's drawn rectangle, relative to its pivot.
Vec2 SpriteCentre(const Sprite* s) {
  Vec2 size = s->size();
  return {(0.5f - s->pivot().x) * size.x, (0.5f - s->pivot().y) * size.y};
}

constexpr float kFleshDensity = 1.5f;

void AddCollider(GameObject* go, const Sprite* s, Shape shape) {
  Vec2 size = s->size(), c = SpriteCentre(s);
  struct Density {
    ~Density() { if (col) col->SetDensity(kFleshDensity); }
    Collider2D* col = nullptr;
  } density;
  switch (shape) {
    case Shape::Circle: {
      auto* col = go->AddComponent<CircleCollider2D>();
      density.col = col;
      col->SetRadius(0.45f * std::min(size.x, size.y));
      col->SetOffset(c);
      break;
    }
    case Shape::Box: {
      auto* col = go->AddComponent<BoxCollider2D>();
      density.col = col;
      col->SetSize({size.x * 0.8f, size.y * 0.8f});
      col->SetOffset(c);
      break;
    }
    case Shape::Capsule: {
      auto* col = go->AddComponent<CapsuleCollider2D>();
      density.col = col;
      col->SetSize({size.x * 0.75f, size.y * 0.9f});
      col->SetOffset(c);
      break;
    }
  }
}

SpriteRenderer* Draw(GameObject* go, const Sprite* s, int order, Color color) {
  auto* r = go->AddComponent<SpriteRenderer>(s);
  r->sortingOrder = order;
  r->color = color;
  return r;
}

// The poses: local rotations of bones, in degrees, held (or moving, for the wave).
std::shared_ptr<AnimatorController> MakePoses() {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("Empty", nullptr);
  auto hold = [](const char* name, std::map<std::string, float> bones) {
    auto clip = std::make_shared<AnimationClip>(name, 1.0f, true);
    for (auto& [bone, angle] : bones) clip->SetRotationCurve(bone, AnimationCurve::Constant(0, 1, angle));
    return clip;
  };
  controller->AddClip(hold("Guard", {{"Front Upper Arm", 40}, {"Front Forearm", 105}, {"Back Upper Arm", 25},
                                     {"Back Forearm", 115}, {"Front Thigh", 15}, {"Front Shin", -10},
                                     {"Back Thigh", -12}, {"Back Shin", -12}, {"Head", -5}}));
  controller->AddClip(hold("Sit", {{"Front Thigh", 90}, {"Front Shin", -90}, {"Back Thigh", 85}, {"Back Shin", -85},
                                   {"Front Upper Arm", 30}, {"Front Forearm", 40}, {"Back Upper Arm", 20},
                                   {"Back Forearm", 40}, {"Navel", 5}}));
  controller->AddClip(hold("Kneel", {{"Front Thigh", 90}, {"Front Shin", -90}, {"Back Thigh", -5}, {"Back Shin", -90},
                                     {"Back Foot", 20}, {"Front Upper Arm", 20}, {"Front Forearm", 30}}));
  controller->AddClip(hold("Hands Up", {{"Front Upper Arm", 165}, {"Front Forearm", 10}, {"Back Upper Arm", 160},
                                        {"Back Forearm", 15}, {"Head", 10}}));
  controller->AddClip(hold("Lie Down", {{"Hips", 90}, {"Front Upper Arm", 10}, {"Back Upper Arm", 10}}));
  auto wave = std::make_shared<AnimationClip>("Wave", 1.0f, true);
  wave->SetRotationCurve("Front Upper Arm", AnimationCurve::Constant(0, 1, 150));
  AnimationCurve forearm({{0, 15, 0, 0}, {0.5f, 75, 0, 0}, {1, 15, 0, 0}});
  wave->SetRotationCurve("Front Forearm", forearm);
  wave->SetRotationCurve("Back Upper Arm", AnimationCurve::Constant(0, 1, -5));
  controller->AddClip(wave);
  return controller;
}

}  // namespace

GameObject* MakePersonTemplate(Scene& scene) {
  GameObject* root = scene.CreateTemplate("Person");
  // Children: [0] the pose skeleton, [1] the body (crushed parts' children escape under it).
  GameObject* pose = scene.CreateObject("Pose", root->transform());
  GameObject* body = scene.CreateObject("Body", root->transform());

  GameObject* parts[kPartCount] = {};
  GameObject* bones[kPartCount] = {};
  BodyPart* bp[kPartCount] = {};
  std::vector<Ref<SpriteRenderer>> frontShirt, shirt, backShirt, frontPants, backPants;
  Ref<SpriteRenderer> frontBoot, backBoot;

  for (int i = 0; i < kPartCount; ++i) {
    const PartSpec& p = kParts[i];
    const Sprite* skin = Art(std::string("person_") + p.art);
    Vec2 at{};
    if (p.parent >= 0) at = SpritePoint(std::string("person_") + kParts[p.parent].art, p.attachAt);
    Transform* parentT = p.parent >= 0 ? parts[p.parent]->transform() : body->transform();
    Transform* parentBone = p.parent >= 0 ? bones[p.parent]->transform() : pose->transform();

    GameObject* go = scene.CreateObject(p.name, parentT);
    go->SetTag("Creature");
    go->SetLayer(Layers::kCreature);
    go->transform()->SetLocalPosition({at.x, at.y, 0});
    Draw(go, skin, p.order, p.back ? kSkinFar : kSkin);
    if (i == 3) {  // the hair cap over the head
      GameObject* hair = scene.CreateObject("Hair", go->transform());
      Draw(hair, Art("person_hair"), p.order + 50, kHair);
    }
    if (p.clothes) {
      GameObject* c = scene.CreateObject("Clothes", go->transform());
      SpriteRenderer* r = Draw(c, Art(p.clothes), p.order + 40, {1, 1, 1, 1});
      std::string cl = p.clothes;
      if (cl.rfind("shirt_", 0) == 0) {
        bool arm = cl.find("arm") != std::string::npos;
        (arm ? (p.back ? backShirt : frontShirt) : shirt).emplace_back(r);
      } else if (cl.rfind("pants_", 0) == 0) {
        (p.back ? backPants : frontPants).emplace_back(r);
      } else {
        (p.back ? backBoot : frontBoot) = r;
      }
    }
    // Light parts, weighed by their size: a person lands from a fall without coming apart
    // but loses limbs when flung hard against a wall.
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetAngularDrag(0.5f);
    rb->SetUseAutoMass(true);
    AddCollider(go, skin, p.shape);
    auto* hinge = go->AddComponent<HingeJoint2D>();
    if (p.parent >= 0) hinge->SetConnectedBody(parts[p.parent]->GetComponent<Rigidbody2D>());
    hinge->SetUseLimits(true);
    hinge->SetLimits({p.lower, p.upper});
    if (p.parent < 0) {
      // The hips are the root of the body: their joint only carries limits and an anchor.
      hinge->SetEnabled(false);
    }
    auto* part = go->AddComponent<BodyPart>();
    part->IsVital = p.vital;
    part->IsBreakable = p.breakable;
    part->SetNewLimitsOnBreak = p.breakable;
    part->_boneBreakSounds = {"bone_crack_0", "bone_crack_1", "bone_crack_2"};
    part->_limbTearOffSound = (i % 2) ? "tear_off_0" : "tear_off_1";
    part->_losingInfluenceCurve = AnimationCurve({{0, 0.9f, 0, 0}, {0.5f, 0.985f, 0, 0}, {1, 0.998f, 0, 0}});
    parts[i] = go;
    bp[i] = part;

    // Its bone in the pose skeleton: the same placement, drawn only by pose previews.
    GameObject* bone = scene.CreateObject(p.name, parentBone);
    bone->transform()->SetLocalPosition({at.x, at.y, 0});
    Draw(bone, skin, p.order, kSkin);
    bones[i] = bone;
    part->_reference = bone;
  }
  // A part torn off takes itself and what hangs below it out of the person's control and
  // out of its blood count.
  auto copycats = [&](int i, std::initializer_list<int> below) {
    bp[i]->_rotationCopycatsToDisableOnTearOff.emplace_back(bp[i]);
    for (int j : below) bp[i]->_rotationCopycatsToDisableOnTearOff.emplace_back(bp[j]);
  };
  copycats(0, {10, 11, 12, 13, 14, 15});
  copycats(1, {2, 3, 4, 5, 6, 7, 8, 9});
  copycats(2, {3, 4, 5, 6, 7, 8, 9});
  copycats(4, {5, 6});
  copycats(5, {6});
  copycats(7, {8, 9});
  copycats(8, {9});
  copycats(10, {11, 12});
  copycats(11, {12});
  copycats(13, {14, 15});
  copycats(14, {15});
  for (int i : {3, 6, 9, 12, 15}) copycats(i, {});
  bp[2]->_bodyPartsToMoveOutsideOfParentOnPressureDestroy = {parts[3], parts[4], parts[7]};
  bp[1]->_bodyPartsToMoveOutsideOfParentOnPressureDestroy = {parts[2]};

  // Contact sensors on the feet and hands.
  RotateToSurface* sensors[4];
  int sensorParts[4] = {12, 15, 6, 9};
  for (int k = 0; k < 4; ++k) sensors[k] = parts[sensorParts[k]]->AddComponent<RotateToSurface>();

  auto* animator = pose->AddComponent<Animator>(MakePoses());
  animator->updateMode = AnimatorUpdateMode::Normal;
  pose->AddComponent<PoseGhost>();

  root->AddComponent<IgnoreCollisionBetweenChildren>();
  root->AddComponent<RigidBody>();
  auto* human = root->AddComponent<Human>();
  human->Head = parts[3];
  human->_pose = pose;
  human->_hipsJointBreaker = bp[0];
  human->_navelJointBreaker = bp[1];
  human->_chestJointBreaker = bp[2];
  human->_frontFoot = sensors[0];
  human->_backFoot = sensors[1];
  human->_frontHand = sensors[2];
  human->_backHand = sensors[3];
  // The uprighting ray looks for the ground under the person, not the person's own legs.
  human->_stabilizerLayerMask = Layers::kDefaultRaycast & ~Layers::Bit(Layers::kGarbage) & ~Layers::Bit(Layers::kCreature);
  // Slow to start uprighting, then quick: a person lands, finds its feet, stands.
  human->_rotationTowardsPoseCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 0.0008f, 0, 0}, {1, 0.004f, 0, 0}});

  auto* colors = root->AddComponent<RandomColor>();
  colors->_difference = 0.1f;
  colors->_frontShirtSpriteRenderers = frontShirt;
  colors->_shirtSpriteRenderers = shirt;
  colors->_backShirtSpriteRenderers = backShirt;
  colors->_frontPantsSpriteRenderers = frontPants;
  colors->_backPantsSpriteRenderers = backPants;
  colors->_frontBootSpriteRenderer = frontBoot;
  colors->_backBootSpriteRenderer = backBoot;

  // Wounds and blood: hidden bruise, meat and bone layers over every part's skin, opened
  // by wound masks at hard impacts; stains on the skin; the streams and bursts of blood.
  EffectTemplates fx = MakeEffectTemplates(scene);
  for (int i = 0; i < kPartCount; ++i) {
    auto* layers = parts[i]->AddComponent<LayerDisclosure>();
    layers->IsFoot = (i == 12 || i == 15);
    // Each part's stains and wound layers form a group of their own, drawn in the body's
    // order (far arm behind the hips) although parts hang below one another.
    parts[i]->AddComponent<SortingGroup>(kParts[i].order)->sortOutsideParentGroups = true;
    AddSplatter(parts[i], kParts[i].order);
  }
  auto* adder = root->AddComponent<LayerDisclosureAdder>();
  adder->DiscloseMaskTemplate = fx.woundMask;
  adder->AddLayers();
  human->BloodTemplate = fx.bloodStream;
  human->PopBloodTemplate = fx.bloodBurst;
  return root;
}

}  // namespace content
