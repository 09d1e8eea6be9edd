#include "panels/possess_panel.h"

#include <algorithm>
#include <cmath>

#include "interaction/deletion.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/audio.h"
#include "objects/usable.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"

using namespace ry;

namespace {
void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get()) g->SetActive(on);
}

// Moves a button of a world-space canvas (a direct child, anchored at one point) so that its
// pivot lies on `world`. Worked out from the canvas's own placement, so eight buttons a frame
// cost no layout of the whole interface.
void PlaceInWorld(const Ref<GameObject>& button, Vec3 world) {
  GameObject* go = button.get();
  RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
  Transform* parent = go ? go->transform()->parent() : nullptr;
  RectTransform* canvas = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt || !canvas) return;
  Vec3 at = parent->position();
  Vec3 k = parent->lossyScale();
  float kx = std::fabs(k.x), ky = std::fabs(k.y);
  if (kx <= 0 || ky <= 0) return;
  // The anchor point of the button in the world, then the pivot's offset from it.
  Vec2 anchor{at.x + (rt->anchorMin.x - canvas->pivot.x) * canvas->sizeDelta.x * kx,
              at.y + (rt->anchorMin.y - canvas->pivot.y) * canvas->sizeDelta.y * ky};
  rt->anchoredPosition = {(world.x - anchor.x) / kx, (world.y - anchor.y) / ky};
  go->transform()->SetPosition(world);
}

// One axis of a held scale: grows or shrinks its size by `amount` keeping its sign (a
// mirrored side stays mirrored), within the smallest and largest sizes; a size already
// beyond a bound is never pushed further out, nor pulled in by the opposite button.
float Scaled(float value, float amount) {
  float sign = value < 0 ? -1.0f : 1.0f, size = std::fabs(value);
  float next = size + amount;
  if (amount > 0) next = std::max(size, std::min(next, PossessPanel::kLargestScale));
  else next = std::min(size, std::max(next, PossessPanel::kSmallestScale));
  return sign * next;
}

// Gravity back, and awake: a body that hung still long enough has gone to sleep, and a
// sleeping body would stay in the air.
void LetFall(Rigidbody2D* rb) {
  rb->SetGravityScale(1);
  rb->WakeUp();
}

void PlaySound(const std::vector<Audio::Clip>& clips, Vec2 at, GameObject* leader) {
  if (Audio* audio = Audio::Instance; audio && !clips.empty()) audio->MakeRandomlyPickedSound(clips, at, leader, 1, 128, false);
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void PossessPanel::OnEnable() { Show(Message, true); }

void PossessPanel::OnDisable() {
  PossessedObject.Reset();
  if (Rigidbody2D* rb = PossessedRigidBody.get()) LetFall(rb);
  PossessedRigidBody.Reset();
  PossessedSpriteRenderers.clear();
  Show(WorldCanvas, false);
}

Rigidbody2D* PossessPanel::Body() const {
  GameObject* go = PossessedObject.get();
  if (!go || go->isDestroying()) return nullptr;
  Rigidbody2D* rb = PossessedRigidBody.get();
  return rb && !rb->gameObject()->isDestroying() ? rb : nullptr;
}

Usable* PossessPanel::FirstUsable() const {
  GameObject* go = PossessedObject.get();
  return go && !go->isDestroying() ? go->GetComponentInChildren<Usable>() : nullptr;
}

// ---------------------------------------------------------------- every step and frame

// Hangs still: no fall, no drift, no spin left over from the last step (a grab still tugs
// within each step), and held at its angle once a rotate button has been pressed.
void PossessPanel::FixedUpdate() {
  Rigidbody2D* rb = PossessedRigidBody.get();
  if (!rb) return;
  rb->SetVelocity({0, 0});
  rb->SetAngularVelocity(0);
  if (UseFixedAngle) rb->MoveRotation(Angle);
}

// After every Update, so the grab tool's pick of this frame is seen.
void PossessPanel::LateUpdate() {
  if (!Input::IsInputOverUI() && Input::Down())
    if (GameObject* grabbed = Grabber::GrabbedObject(); grabbed && !grabbed->isDestroying() && grabbed->tag() != "Creature")
      Possess(grabbed);
  if (PossessedObject) PlaceButtons();
}

void PossessPanel::Possess(GameObject* grabbed) {
  Rigidbody2D* previous = PossessedRigidBody.get();
  if (previous && grabbed != PossessedObject.get()) LetFall(previous);  // the last one falls again
  UseFixedAngle = false;
  IsFrozen = false;
  Show(Message, false);
  Show(WorldCanvas, true);
  PossessedObject = grabbed;
  Rigidbody2D* rb = grabbed->GetComponentInChildren<Rigidbody2D>();
  PossessedRigidBody = rb;
  if (rb) {
    rb->SetGravityScale(0);
    Angle = rb->rotation();
    IsFrozen = rb->constraints() == RigidbodyConstraints::FreezeAll;
  }
  SetFreezeCaption();
  PossessedSpriteRenderers.clear();
  // Its own sprites: not the stains stuck to it, nor its effects (a firearm's smoke, drawn as
  // particles in the world, would drag the ring along with every puff).
  for (SpriteRenderer* r : grabbed->GetComponentsInChildren<SpriteRenderer>())
    if (r->isActiveAndEnabled() && r->gameObject()->tag() != "Splat" && !r->useWorldQuads)
      PossessedSpriteRenderers.emplace_back(r);
  Usable* usable = FirstUsable();
  Show(UseButton, usable && usable->IsUsableWithoutCreature);
}

// Around the box of all its sprites. (Taking the bottom from the leftmost sprite and the top
// from the rightmost one, as a single sprite would allow, turns the ring inside out on a
// thing whose left part sits higher than its right: the use button below the mirror one.)
void PossessPanel::PlaceButtons() {
  bool any = false;
  Bounds2D box;
  for (const Ref<SpriteRenderer>& r : PossessedSpriteRenderers) {
    const SpriteRenderer* sr = r.get();
    if (!sr) continue;
    Bounds2D b = sr->bounds();
    if (!any) box = b;
    box.Encapsulate(b.min);
    box.Encapsulate(b.max);
    any = true;
  }
  if (!any) return;  // no sprite left to place the buttons by
  const float L = box.min.x, B = box.min.y, R = box.max.x, T = box.max.y;
  const float mx = (L + R) * 0.5f, my = (B + T) * 0.5f, o = ButtonsOffset, z = WorldCanvasZOffset;
  PlaceInWorld(LeftButton, {L - o, my, z});
  PlaceInWorld(RightButton, {R + o, my, z});
  PlaceInWorld(FlipButton, {mx, B - o, z});
  PlaceInWorld(UseButton, {mx, T + o, z});
  PlaceInWorld(FreezeButton, {L - o, T + o, z});
  PlaceInWorld(ScaleUpButton, {R + o, B - o, z});
  PlaceInWorld(ScaleDownButton, {L - o, B - o, z});
  PlaceInWorld(CopyButton, {R + o, T + o, z});
}

// ---------------------------------------------------------------- the buttons

void PossessPanel::IncreaseAngle() { Turn(+1); }
void PossessPanel::DecreaseAngle() { Turn(-1); }

// One frame's turn. The body reaches the angle asked for only in a physics step, and a frame
// need not have one (60 frames a second against 50 steps): a turn measured from the body
// alone would then be lost, and a held button would turn slower the faster the game draws.
// So it goes on from the angle already asked for while the body is on its way there, and
// from where the body is once something holds it back, so it never winds up far ahead.
void PossessPanel::Turn(float direction) {
  Rigidbody2D* rb = Body();
  if (!rb) return;
  const float rotation = rb->rotation();
  const float lead = AngleChangeSpeed * (Time::fixedDeltaTime() + Time::deltaTime());
  const float from = UseFixedAngle && std::fabs(Angle - rotation) <= lead + 1e-3f ? Angle : rotation;
  UseFixedAngle = true;
  Angle = from + direction * AngleChangeSpeed * Time::deltaTime();
}

void PossessPanel::ScaleUp() { ChangeScale(ScaleChangeSpeed * Time::deltaTime()); }
void PossessPanel::ScaleDown() { ChangeScale(-ScaleChangeSpeed * Time::deltaTime()); }

void PossessPanel::ChangeScale(float amount) {
  Rigidbody2D* rb = Body();
  if (!rb || amount == 0) return;
  Transform* t = rb->transform();
  Vec3 s = t->localScale();
  Vec3 next{Scaled(s.x, amount), Scaled(s.y, amount), s.z};
  if (next.x != s.x || next.y != s.y) t->SetLocalScale(next);
}

GameObject* PossessPanel::Copy() {
  Rigidbody2D* rb = Body();
  if (!rb) return nullptr;
  GameObject* original = rb->gameObject();
  Transform* t = original->transform();
  GameObject* copy = scene().Instantiate(original, t->position(), t->rotation());
  // A copy is a thing of its own: it keeps the joints inside it (a car's wheels) but not
  // those that tie the original to something else, such as the grab tool's spring on a
  // finger that holds the original (no one would ever let the copy go) or a hand's grip.
  for (Joint2D* joint : copy->GetComponentsInChildren<Joint2D>(true)) {
    Rigidbody2D* other = joint->connectedBody();
    bool tiesOut = dynamic_cast<TargetJoint2D*>(joint) || (other && !Deletion::IsInside(other->gameObject(), copy));
    if (!tiesOut) continue;
    joint->SetEnabled(false);
    scene().Destroy(joint);
  }
  PlaySound(_copySounds, t->position().xy(), copy);
  return copy;
}

void PossessPanel::FreezeUnfreeze() {
  Rigidbody2D* rb = Body();
  if (!rb) return;
  IsFrozen = !IsFrozen;
  rb->SetConstraints(IsFrozen ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::None);
  rb->WakeUp();  // a body held still long enough has gone to sleep, and would hang on where it was
  SetFreezeCaption();
  PlaySound(_freezeSounds, rb->position(), rb->gameObject());
}

void PossessPanel::SetFreezeCaption() {
  if (Label* text = FreezeButtonText.get()) text->text = IsFrozen ? "Thaw" : "Freeze";
}

void PossessPanel::Use() {
  if (Usable* usable = FirstUsable()) usable->Use();
}

void PossessPanel::Flip() {
  Usable* usable = FirstUsable();
  if (!usable) return;
  Transform* t = PossessedObject.get()->transform();
  Vec3 s = t->localScale();
  t->SetLocalScale({-s.x, s.y, s.z});
  usable->Flip();
}
