#include "content/person.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/assets.h"
#include "content/effects.h"
#include "content/hazards.h"
#include "creatures/appearance.h"
#include "creatures/arm.h"
#include "creatures/hand.h"
#include "creatures/random_look.h"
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
using P = PersonPart;
constexpr bool kNearSide = false, kFarSide = true;

struct PartSpec {
  P part;
  const char* art;         // person_<art>, and its clothes
  std::optional<P> parent; // none for the hips, the root of the body
  const char* attachAt;    // the parent's sprite point this part's pivot sits on
  float lower, upper;      // joint limits, degrees (facing right: positive turns forward)
  bool vital, breakable;
  Shape shape;
  int order;               // drawing order of the skin (clothes draw above it)
  bool back;               // on the far side: drawn darker
  const char* clothes;     // clothes sprite over the skin, or null
};

// Only the head is vital: an arm or a leg torn off leaves wounds on the chest or the hips
// that bleed the person out over a while, a lost or wounded head kills at once.
// Drawing order back to front: far arm, far leg, hips, navel, chest, near leg, head, near arm.
const PartSpec kParts[kPersonPartCount] = {
    {P::Hips, "hips", std::nullopt, nullptr, -10, 10, false, false, Shape::Box, 300, kNearSide, "pants_hips"},
    {P::Navel, "navel", P::Hips, "navel", -15, 25, false, false, Shape::Box, 400, kNearSide, "shirt_navel"},
    {P::Chest, "chest", P::Navel, "chest", -15, 25, false, false, Shape::Box, 500, kNearSide, "shirt_chest"},
    {P::Head, "head", P::Chest, "neck", -40, 40, true, false, Shape::Circle, 700, kNearSide, nullptr},
    {P::FrontUpperArm, "upper_arm", P::Chest, "shoulder", -60, 170, false, true, Shape::Capsule, 800, kNearSide, "shirt_upper_arm"},
    {P::FrontForearm, "forearm", P::FrontUpperArm, "elbow", 0, 150, false, true, Shape::Capsule, 810, kNearSide, "shirt_forearm"},
    {P::FrontHand, "hand", P::FrontForearm, "wrist", -60, 60, false, true, Shape::Circle, 820, kNearSide, nullptr},
    {P::BackUpperArm, "upper_arm", P::Chest, "shoulder", -60, 170, false, true, Shape::Capsule, 100, kFarSide, "shirt_upper_arm"},
    {P::BackForearm, "forearm", P::BackUpperArm, "elbow", 0, 150, false, true, Shape::Capsule, 110, kFarSide, "shirt_forearm"},
    {P::BackHand, "hand", P::BackForearm, "wrist", -60, 60, false, true, Shape::Circle, 120, kFarSide, nullptr},
    {P::FrontThigh, "thigh", P::Hips, "thigh", -30, 120, false, true, Shape::Capsule, 600, kNearSide, "pants_thigh"},
    {P::FrontShin, "shin", P::FrontThigh, "knee", -150, 0, false, true, Shape::Capsule, 610, kNearSide, "pants_shin"},
    {P::FrontFoot, "foot", P::FrontShin, "ankle", -30, 30, false, true, Shape::Box, 620, kNearSide, "shoe_foot"},
    {P::BackThigh, "thigh", P::Hips, "thigh", -30, 120, false, true, Shape::Capsule, 200, kFarSide, "pants_thigh"},
    {P::BackShin, "shin", P::BackThigh, "knee", -150, 0, false, true, Shape::Capsule, 210, kFarSide, "pants_shin"},
    {P::BackFoot, "foot", P::BackShin, "ankle", -30, 30, false, true, Shape::Box, 220, kFarSide, "shoe_foot"},
};

constexpr int Index(P p) { return static_cast<int>(p); }
const PartSpec& SpecOf(P p) { return kParts[Index(p)]; }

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

// Light flesh (a person weighs about 0.6): what a joint carries to move or hold up the body
// grows with its weight, so a drag at a player's ordinary speed and a heap of twenty stay
// under the tear-off force, while a violent yank still tears a limb.
constexpr float kFleshDensity = 0.5f;
constexpr float kFootSensorRay = 0.3f;
constexpr float kHandSensorRay = 0.3f;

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
  // Lying down, the person lowers itself onto its back over a second and a half instead of dropping
  // like a felled tree, so it lands without a knock.
  constexpr float kLyingDown = 1.5f;  // s
  auto lie = std::make_shared<AnimationClip>("Lie Down", kLyingDown, false);
  lie->SetRotationCurve("Hips", AnimationCurve({{0, 0, 0, 0}, {kLyingDown, 90, 0, 0}}));
  for (const char* arm : {"Front Upper Arm", "Back Upper Arm"}) lie->SetRotationCurve(arm, AnimationCurve::Constant(0, kLyingDown, 10));
  controller->AddClip(lie);
  auto wave = std::make_shared<AnimationClip>("Wave", 1.0f, true);
  wave->SetRotationCurve("Front Upper Arm", AnimationCurve::Constant(0, 1, 150));
  AnimationCurve forearm({{0, 15, 0, 0}, {0.5f, 75, 0, 0}, {1, 15, 0, 0}});
  wave->SetRotationCurve("Front Forearm", forearm);
  wave->SetRotationCurve("Back Upper Arm", AnimationCurve::Constant(0, 1, -5));
  controller->AddClip(wave);
  return controller;
}

// The template while it is put together: its objects by part, and what later steps link.
struct PersonBuild {
  explicit PersonBuild(Scene& s) : scene(s) {}
  Scene& scene;
  GameObject* root = nullptr;
  GameObject* pose = nullptr;  // the pose skeleton's root
  GameObject* body = nullptr;  // the body parts' root
  std::array<GameObject*, kPersonPartCount> objects{};
  std::array<GameObject*, kPersonPartCount> bones{};
  std::array<BodyPart*, kPersonPartCount> parts{};
  RandomColorDef clothes;
  RandomLookDef look;
  HumanDef human;

  GameObject* object(P p) const { return objects[static_cast<size_t>(Index(p))]; }
  GameObject* bone(P p) const { return bones[static_cast<size_t>(Index(p))]; }
  BodyPart* part(P p) const { return parts[static_cast<size_t>(Index(p))]; }
};

// Where a part's pivot sits on its parent's sprite (the hips sit at the body's origin).
Vec2 AttachPoint(const PartSpec& p) {
  if (!p.parent) return {};
  return SpritePoint(std::string("person_") + SpecOf(*p.parent).art, p.attachAt);
}

// The pose skeleton: one bone per part in the same placement, drawn only by pose previews,
// turned by the animator's poses; invisible in play.
void AddPoseSkeleton(PersonBuild& b) {
  for (const PartSpec& p : kParts) {
    Transform* parent = p.parent ? b.bone(*p.parent)->transform() : b.pose->transform();
    GameObject* bone = b.scene.CreateObject(PartName(p.part), parent);
    Vec2 at = AttachPoint(p);
    bone->transform()->SetLocalPosition({at.x, at.y, 0});
    Draw(bone, Art(std::string("person_") + p.art), p.order, kSkin);
    if (p.part == P::Head)  // the skin's art has no face of its own
      Draw(b.scene.CreateObject("Face", bone->transform()), Art("person_face_0"), p.order + 5, {1, 1, 1, 1});
    b.bones[static_cast<size_t>(Index(p.part))] = bone;
  }
  auto* animator = b.pose->AddComponent<Animator>(MakePoses());
  animator->updateMode = AnimatorUpdateMode::Normal;
  b.pose->AddComponent<PoseGhost>();
}

// The skin of a part, its face and hair or clothes over it; clothes are listed for their
// colours, skin, face and hair for the person's look.
void DressPart(PersonBuild& b, GameObject* go, const PartSpec& p) {
  SpriteRenderer* skin = Draw(go, Art(std::string("person_") + p.art), p.order, p.back ? kSkinFar : kSkin);
  (p.back ? b.look._farSkin : b.look._nearSkin).emplace_back(skin);
  if (p.part == P::Head) {
    // Under the wound layers (a head wound covers the face), over the skin.
    GameObject* face = b.scene.CreateObject("Face", go->transform());
    b.look._face = Draw(face, Art("person_face_0"), p.order + 5, {1, 1, 1, 1});
    GameObject* hair = b.scene.CreateObject("Hair", go->transform());
    b.look._hair = Draw(hair, Art("person_hair"), p.order + 50, kHair);
  }
  if (!p.clothes) return;
  GameObject* c = b.scene.CreateObject("Clothes", go->transform());
  SpriteRenderer* r = Draw(c, Art(p.clothes), p.order + 40, {1, 1, 1, 1});
  std::string cl = p.clothes;
  RandomColorDef& d = b.clothes;
  if (cl.rfind("shirt_", 0) == 0) {
    bool arm = cl.find("arm") != std::string::npos;
    (arm ? (p.back ? d._backShirtSpriteRenderers : d._frontShirtSpriteRenderers) : d._shirtSpriteRenderers)
        .emplace_back(r);
  } else if (cl.rfind("pants_", 0) == 0) {
    (p.back ? d._backPantsSpriteRenderers : d._frontPantsSpriteRenderers).emplace_back(r);
  } else {
    (p.back ? d._backBootSpriteRenderer : d._frontBootSpriteRenderer) = r;
  }
}

// What a body part does when hurt, as the person's template decides it.
BodyPartDef BodyPartDefOf(const PartSpec& p, GameObject* bone) {
  BodyPartDef d;
  d.IsVital = p.vital;
  d.IsBreakable = p.breakable;
  d.SetNewLimitsOnBreak = p.breakable;
  d._reference = bone;
  d._boneBreakSounds = {"bone_crack_0", "bone_crack_1", "bone_crack_2"};
  d._limbTearOffSound = (Index(p.part) % 2) ? "tear_off_0" : "tear_off_1";
  d._tornEndSprite = "person_stump";
  // The torso's parts and the head rise from their joints; limbs hang from theirs.
  const bool rises = p.part == P::Navel || p.part == P::Chest || p.part == P::Head;
  d._tornEndAngle = rises ? 180 : 0;
  d._losingInfluenceCurve = AnimationCurve({{0, 0.9f, 0, 0}, {0.5f, 0.985f, 0, 0}, {1, 0.998f, 0, 0}});
  return d;
}

// The sixteen body parts: each a tagged rigid body with its collider, skin and clothes, on
// a hinge joint to its parent with the joint's limits, and its BodyPart.
void AddParts(PersonBuild& b) {
  for (const PartSpec& p : kParts) {
    Transform* parent = p.parent ? b.object(*p.parent)->transform() : b.body->transform();
    GameObject* go = b.scene.CreateObject(PartName(p.part), parent);
    go->SetTag("Creature");
    go->SetLayer(Layers::kCreature);
    Vec2 at = AttachPoint(p);
    go->transform()->SetLocalPosition({at.x, at.y, 0});
    DressPart(b, go, p);
    // Parts weighed by their size (see kFleshDensity).
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetAngularDrag(0.5f);
    rb->SetUseAutoMass(true);
    AddCollider(go, Art(std::string("person_") + p.art), p.shape);
    auto* hinge = go->AddComponent<HingeJoint2D>();
    if (p.parent) hinge->SetConnectedBody(b.object(*p.parent)->GetComponent<Rigidbody2D>());
    hinge->SetUseLimits(true);
    hinge->SetLimits({p.lower, p.upper});
    // The hips are the root of the body: their joint only carries limits and an anchor.
    if (!p.parent) hinge->SetEnabled(false);
    size_t i = static_cast<size_t>(Index(p.part));
    b.objects[i] = go;
    b.parts[i] = go->AddComponent<BodyPart>(BodyPartDefOf(p, b.bones[i]));
  }
}

// A part torn off takes itself and what hangs below it out of the person's control and out
// of its blood count. The torso torn in two takes the head with it, so the person dies.
void LinkTearOffGroups(PersonBuild& b) {
  auto group = [&](P p, std::initializer_list<P> below, std::optional<P> together = std::nullopt) {
    std::vector<Ref<BodyPart>> copycats{b.part(p)};
    for (P q : below) copycats.emplace_back(b.part(q));
    b.part(p)->SetTearOffGroup(std::move(copycats), together ? Ref<BodyPart>(b.part(*together)) : nullptr);
  };
  group(P::Hips, {P::FrontThigh, P::FrontShin, P::FrontFoot, P::BackThigh, P::BackShin, P::BackFoot});
  group(P::Navel, {P::Chest, P::Head, P::FrontUpperArm, P::FrontForearm, P::FrontHand, P::BackUpperArm,
                   P::BackForearm, P::BackHand},
        P::Head);
  group(P::Chest, {P::Head, P::FrontUpperArm, P::FrontForearm, P::FrontHand, P::BackUpperArm, P::BackForearm,
                   P::BackHand},
        P::Head);
  group(P::FrontUpperArm, {P::FrontForearm, P::FrontHand});
  group(P::FrontForearm, {P::FrontHand});
  group(P::BackUpperArm, {P::BackForearm, P::BackHand});
  group(P::BackForearm, {P::BackHand});
  group(P::FrontThigh, {P::FrontShin, P::FrontFoot});
  group(P::FrontShin, {P::FrontFoot});
  group(P::BackThigh, {P::BackShin, P::BackFoot});
  group(P::BackShin, {P::BackFoot});
  for (P p : {P::Head, P::FrontHand, P::BackHand, P::FrontFoot, P::BackFoot}) group(p, {});
}

// Only the crushed segment goes: a crushed chest lets the head and arms go, a crushed navel
// the chest, crushed hips the navel and the legs, a crushed limb segment what hangs below it.
void LinkPressureEscapes(PersonBuild& b) {
  auto escape = [&](P p, std::initializer_list<P> children) {
    std::vector<Ref<GameObject>> objects;
    for (P c : children) objects.emplace_back(b.object(c));
    b.part(p)->SetPressureEscapes(std::move(objects));
  };
  escape(P::Chest, {P::Head, P::FrontUpperArm, P::BackUpperArm});
  escape(P::Navel, {P::Chest});
  escape(P::Hips, {P::Navel, P::FrontThigh, P::BackThigh});
  escape(P::FrontUpperArm, {P::FrontForearm});
  escape(P::FrontForearm, {P::FrontHand});
  escape(P::BackUpperArm, {P::BackForearm});
  escape(P::BackForearm, {P::BackHand});
  escape(P::FrontThigh, {P::FrontShin});
  escape(P::FrontShin, {P::FrontFoot});
  escape(P::BackThigh, {P::BackShin});
  escape(P::BackShin, {P::BackFoot});
}

// Contact sensors on the feet and hands. The ray from a limb's pivot reaches past its sole
// (a foot's pivot sits at the ankle, 0.11 above it; a hand's at the wrist) even when the
// limb still lies at a slant on a steep slope.
void AddContactSensors(PersonBuild& b) {
  auto sensor = [&](P p, float rayDistance) {
    return Ref<RotateToSurface>(b.object(p)->AddComponent<RotateToSurface>(RotateToSurfaceDef{45, rayDistance}));
  };
  b.human._frontFoot = sensor(P::FrontFoot, kFootSensorRay);
  b.human._backFoot = sensor(P::BackFoot, kFootSensorRay);
  b.human._frontHand = sensor(P::FrontHand, kHandSensorRay);
  b.human._backHand = sensor(P::BackHand, kHandSensorRay);
}

// Skin tones from pale to dark brown, hair from black to grey, five hair styles and bald,
// five faces: picked after the clothes (RandomLook), so every person differs.
void AddLook(PersonBuild& b) {
  RandomLookDef& d = b.look;
  d._clothesSeed = b.clothes._frontShirtSpriteRenderers.empty() ? Ref<SpriteRenderer>()
                                                                 : b.clothes._frontShirtSpriteRenderers.front();
  d._farShade = kSkinFar.r / kSkin.r;
  d._skinTones = {kSkin,
                  {1.0f, 0.95f, 0.9f, 1},
                  {1.0f, 0.9f, 0.8f, 1},
                  {0.86f, 0.66f, 0.5f, 1},
                  {0.64f, 0.45f, 0.32f, 1},
                  {0.42f, 0.29f, 0.21f, 1}};
  d._hairColors = {kHair,
                   {0.12f, 0.1f, 0.09f, 1},
                   {0.95f, 0.8f, 0.48f, 1},
                   {0.75f, 0.35f, 0.15f, 1},
                   {0.72f, 0.72f, 0.74f, 1},
                   {0.56f, 0.4f, 0.25f, 1}};
  d._hairStyles = {"person_hair", "person_hair_1", "person_hair_2", "person_hair_3", "person_hair_4", ""};
  d._faces = {"person_face_0", "person_face_1", "person_face_2", "person_face_3", "person_face_4"};
  b.root->AddComponent<RandomLook>(d);
}

// Each hand holds items at its grip, a child point of the hand, and reads the feet to tell
// whether the person stands. A held item points (its local x) along the hand's length, as
// the arm's length points: down at rest, at the goal when the arm aims.
void AddHands(PersonBuild& b) {
  for (P p : {P::FrontHand, P::BackHand}) {
    GameObject* hand = b.object(p);
    GameObject* hold = b.scene.CreateObject("Hold Point", hand->transform());
    Vec2 grip = SpritePoint("person_hand", "grip");
    hold->transform()->SetLocalPosition({grip.x, grip.y, 0});
    hold->transform()->SetLocalRotation(-90);
    HandDef d;
    d._objectHoldPoint = hold;
    d._frontFoot = b.human._frontFoot;
    d._backFoot = b.human._backFoot;
    hand->AddComponent<Hand>(d);
  }
}

// Each arm aims from its upper arm, turning its three segments.
void AddArms(PersonBuild& b) {
  auto arm = [&](P upper, P forearm, P hand) {
    ArmDef d;
    d._armRigidBody = b.object(upper)->GetComponent<Rigidbody2D>();
    d._forearmRigidBody = b.object(forearm)->GetComponent<Rigidbody2D>();
    d._handRigidBody = b.object(hand)->GetComponent<Rigidbody2D>();
    b.object(upper)->AddComponent<Arm>(d);
  };
  arm(P::FrontUpperArm, P::FrontForearm, P::FrontHand);
  arm(P::BackUpperArm, P::BackForearm, P::BackHand);
}

// The person as a whole: its own colliders ignore each other, smooth bodies, the Human with
// its skeleton, torso, sensors and blood effects, and random clothes colours.
void AddHuman(PersonBuild& b, const EffectTemplates& fx) {
  b.root->AddComponent<IgnoreCollisionBetweenChildren>();
  b.root->AddComponent<RigidBody>();
  HumanDef& d = b.human;
  d.Head = b.object(P::Head);
  d._pose = b.pose;
  d._hipsJointBreaker = b.part(P::Hips);
  d._navelJointBreaker = b.part(P::Navel);
  d._chestJointBreaker = b.part(P::Chest);
  // The uprighting ray looks for the ground under the person, not the person's own legs.
  d._stabilizerLayerMask = Layers::kDefaultRaycast & ~Layers::Bit(Layers::kGarbage) & ~Layers::Bit(Layers::kCreature);
  // Slow to start uprighting, then quick: a person lands, finds its feet, stands.
  d._rotationTowardsPoseCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 0.0008f, 0, 0}, {1, 0.004f, 0, 0}});
  d.BloodTemplate = fx.bloodStream;
  d.PopBloodTemplate = fx.bloodBurst;
  b.root->AddComponent<Human>(d);
  b.clothes._difference = 0.1f;
  b.root->AddComponent<RandomColor>(b.clothes);
  AddLook(b);
}

// Wounds and blood: hidden bruise, meat and bone layers over every part's skin, opened by
// wound masks at hard impacts; stains on the skin.
void AddWoundLayers(PersonBuild& b, const EffectTemplates& fx) {
  for (const PartSpec& p : kParts) {
    GameObject* go = b.object(p.part);
    auto* layers = go->AddComponent<LayerDisclosure>();
    layers->IsFoot = p.part == P::FrontFoot || p.part == P::BackFoot;
    // Each part's stains and wound layers form a group of their own, drawn in the body's
    // order (far arm behind the hips) although parts hang below one another.
    go->AddComponent<SortingGroup>(p.order)->sortOutsideParentGroups = true;
    AddSplatter(go, p.order);
  }
  auto* adder = b.root->AddComponent<LayerDisclosureAdder>();
  adder->DiscloseMaskTemplate = fx.woundMask;
  adder->AddLayers();
}

}  // namespace

GameObject* MakePersonTemplate(Scene& scene) {
  PersonBuild b(scene);
  b.root = scene.CreateTemplate("Person");
  // Children: [0] the pose skeleton, [1] the body (crushed parts' children escape under it).
  b.pose = scene.CreateObject("Pose", b.root->transform());
  b.body = scene.CreateObject("Body", b.root->transform());
  AddPoseSkeleton(b);
  AddParts(b);
  LinkTearOffGroups(b);
  LinkPressureEscapes(b);
  AddContactSensors(b);
  AddHands(b);
  AddArms(b);
  EffectTemplates fx = MakeEffectTemplates(scene);
  AddHuman(b, fx);
  AddWoundLayers(b, fx);
  AddPressureDestroyers(b.root, fx);
  return b.root;
}

}  // namespace content
