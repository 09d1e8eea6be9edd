// The person: sixteen body parts on hinge joints with anatomical limits, layered clothes,
// four contact sensors and an invisible pose skeleton with its poses.
#pragma once

namespace ry {
class Scene;
class GameObject;
}  // namespace ry

namespace content {

// The person's body parts, in hierarchy order.
enum class PersonPart {
  Hips, Navel, Chest, Head,
  FrontUpperArm, FrontForearm, FrontHand, BackUpperArm, BackForearm, BackHand,
  FrontThigh, FrontShin, FrontFoot, BackThigh, BackShin, BackFoot,
};
constexpr int kPersonPartCount = 16;

// Body part names, in the order of PersonPart (the dump and tests use them).
constexpr const char* kPersonParts[kPersonPartCount] = {
    "Hips", "Navel", "Chest", "Head",
    "Front Upper Arm", "Front Forearm", "Front Hand", "Back Upper Arm", "Back Forearm", "Back Hand",
    "Front Thigh", "Front Shin", "Front Foot", "Back Thigh", "Back Shin", "Back Foot"};
constexpr const char* PartName(PersonPart p) { return kPersonParts[static_cast<int>(p)]; }

// The poses besides "Empty" (standing straight), in the order they cycle.
constexpr const char* kPersonPoses[] = {"Guard", "Sit", "Kneel", "Hands Up", "Lie Down", "Wave"};

// A person template named "Person" (kept out of play). Its root sits at the hips.
ry::GameObject* MakePersonTemplate(ry::Scene& scene);

}  // namespace content
