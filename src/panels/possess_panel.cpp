#include "panels/possess_panel.h"

#include <algorithm>
#include <cmath>

#include "interaction/camera.h"
#include "interaction/deletion.h"
#include "interaction/frames_counter.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/audio.h"
#include "objects/item.h"
#include "objects/usable.h"
#include "panels/left_panel.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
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

constexpr float kScreenMargin = 8;  // pixels the ring keeps from the screen's edges, the toolbar and the panel
constexpr float kButtonGap = 4;     // pixels between two neighbouring buttons pushed together

// How far a button reaches from its pivot on screen, in pixels, with what it holds (the freeze
// button's caption above it); and its own size. Worked out from its layout, so it holds on the
// frame the ring appears, before the interface has laid it out.
struct Reach {
  float left = 0, right = 0, up = 0, down = 0;
  float width = 0;
};

Reach ReachOf(const Ref<GameObject>& button, float pixelsPerUnit) {
  Reach r;
  GameObject* go = button.get();
  RectTransform* rt = go && go->activeSelf() ? go->GetComponent<RectTransform>() : nullptr;
  Transform* parent = go ? go->transform()->parent() : nullptr;
  if (!rt || !parent) return r;
  const float k = std::fabs(parent->lossyScale().x) * pixelsPerUnit;  // screen pixels per reference pixel
  // `at`: the pivot of `e` from the button's pivot, in reference pixels.
  auto add = [&](Vec2 at, const RectTransform& e) {
    r.left = std::max(r.left, (e.pivot.x * e.sizeDelta.x - at.x) * k);
    r.right = std::max(r.right, ((1 - e.pivot.x) * e.sizeDelta.x + at.x) * k);
    r.down = std::max(r.down, (e.pivot.y * e.sizeDelta.y - at.y) * k);
    r.up = std::max(r.up, ((1 - e.pivot.y) * e.sizeDelta.y + at.y) * k);
  };
  add({0, 0}, *rt);
  r.width = std::max(rt->sizeDelta.x, rt->sizeDelta.y) * k;
  for (Transform* child : go->transform()->children()) {
    RectTransform* c = child->gameObject()->activeSelf() ? child->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!c) continue;
    Vec2 anchor{(c->anchorMin.x - rt->pivot.x) * rt->sizeDelta.x, (c->anchorMin.y - rt->pivot.y) * rt->sizeDelta.y};
    add(anchor + c->anchoredPosition, *c);
  }
  return r;
}

// The ring's grid on screen, in pixels with y running down: where its columns and rows would
// go round the thing (`want`), where they go, how far each reaches, and the span of the
// screen the ring may use.
struct ScreenGrid {
  struct Axis {
    float want[3]{}, at[3]{};
    float low[3]{}, high[3]{};  // reach toward smaller and larger pixels
    float lo = 0, hi = 0;       // the pixels the buttons may cover

    // Each centre as near its place as the span lets it be; one pushed in pushes its
    // neighbours on, no closer to it than they were nor than `spacing`. Where the span is
    // too small for the ring, its low side wins (the toolbar's, the top's).
    void Fit(float spacing) {
      const float gap01 = std::min(spacing, want[1] - want[0]), gap12 = std::min(spacing, want[2] - want[1]);
      at[2] = std::min(want[2], hi - high[2]);
      at[1] = std::min({want[1], at[2] - gap12, hi - high[1]});
      at[0] = std::min({want[0], at[1] - gap01, hi - high[0]});
      at[0] = std::max(at[0], lo + low[0]);
      at[1] = std::max({at[1], at[0] + gap01, lo + low[1]});
      at[2] = std::max({at[2], at[1] + gap12, lo + low[2]});
    }
    bool Fits() const {
      for (int i = 0; i < 3; ++i)
        if (at[i] - low[i] < lo - 0.5f || at[i] + high[i] > hi + 0.5f) return false;
      return true;
    }
    float Moved() const { return std::fabs(at[0] - want[0]) + std::fabs(at[1] - want[1]) + std::fabs(at[2] - want[2]); }
    float First() const { return at[0] - low[0]; }
    float Last() const { return at[2] + high[2]; }
  };
  Axis x, y;
  float spacing = 0;

  void Fit() {
    x.Fit(spacing);
    y.Fit(spacing);
  }
  bool Overlaps(const UiRect& k) const { return x.First() < k.right() && x.Last() > k.x && y.First() < k.bottom() && y.Last() > k.y; }

  // Out of `k` (grown by `margin`) the shortest way that keeps the ring on screen; left as
  // it is when no way does.
  void MoveOutOf(UiRect k, float margin) {
    k = {k.x - margin, k.y - margin, k.w + 2 * margin, k.h + 2 * margin};
    if (!Overlaps(k)) return;
    ScreenGrid ways[4] = {*this, *this, *this, *this};
    ways[0].x.lo = std::max(x.lo, k.right());  // to its right
    ways[1].x.hi = std::min(x.hi, k.x);        // to its left
    ways[2].y.lo = std::max(y.lo, k.bottom()); // below it
    ways[3].y.hi = std::min(y.hi, k.y);        // above it
    const ScreenGrid* best = nullptr;
    for (ScreenGrid& way : ways) {
      way.Fit();
      if (!way.x.Fits() || !way.y.Fits() || way.Overlaps(k)) continue;
      if (!best || way.x.Moved() + way.y.Moved() < best->x.Moved() + best->y.Moved()) best = &way;
    }
    if (best) *this = *best;
  }
};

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
  _isPossessing = false;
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
  if (!_isPossessing) return;
  if (!Body()) EndPossession();  // gone, or on its way out at the end of this frame
  else PlaceButtons();
}

void PossessPanel::EndPossession() {
  _isPossessing = false;
  PossessedObject.Reset();
  PossessedRigidBody.Reset();
  PossessedSpriteRenderers.clear();
  UseFixedAngle = false;
  Show(WorldCanvas, false);
  Show(Message, true);
}

void PossessPanel::Possess(GameObject* grabbed) {
  Rigidbody2D* previous = PossessedRigidBody.get();
  if (previous && grabbed != PossessedObject.get()) LetFall(previous);  // the last one falls again
  UseFixedAngle = false;
  IsFrozen = false;
  Show(Message, false);
  Show(WorldCanvas, true);
  PossessedObject = grabbed;
  _isPossessing = true;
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
// The ring is a grid of three columns (left of the box, over its middle, right of it) and
// three rows (above, level, below), kept in view; a button that is being held stays where
// the finger pressed it while the thing turns or grows under it.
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
  RingGrid grid{{L - o, mx, R + o}, {T + o, my, B - o}};
  KeepInView(grid);
  for (const RingPlace& p : RingPlaces())
    if (!IsHeld(p.button)) PlaceInWorld(p.button, {grid.x[p.column], grid.y[p.row], z});
}

std::array<PossessPanel::RingPlace, 8> PossessPanel::RingPlaces() const {
  return {{{LeftButton, 0, 1},
           {RightButton, 2, 1},
           {FlipButton, 1, 2},
           {UseButton, 1, 0},
           {FreezeButton, 0, 0},
           {ScaleUpButton, 2, 2},
           {ScaleDownButton, 0, 2},
           {CopyButton, 2, 0}}};
}

bool PossessPanel::IsHeld(const Ref<GameObject>& button) {
  GameObject* go = button.get();
  UIButtonPress* press = go ? go->GetComponent<UIButtonPress>() : nullptr;
  return press && press->Pressed && go->activeInHierarchy();
}

// Moves the grid's columns and rows, as little as it takes, so that every button (with what
// it holds, such as the freeze button's caption) lies on screen, clear of the toolbar and of
// whatever this panel shows. A column or row pushed in pushes its neighbours on, so the
// buttons keep their order and never come to overlap. Worked out in screen pixels.
void PossessPanel::KeepInView(RingGrid& grid) const {
  OrthoCamera* cam = ::Camera::SceneCamera();
  if (!cam) cam = OrthoCamera::Main();
  if (!cam || cam->orthographicSize <= 0) return;
  const float ppu = static_cast<float>(cam->pixelHeight()) / (2 * cam->orthographicSize);
  const float width = static_cast<float>(cam->pixelWidth()), height = static_cast<float>(cam->pixelHeight());

  ScreenGrid g;
  for (int i = 0; i < 3; ++i) {
    g.x.want[i] = cam->WorldToScreenPoint({grid.x[i], 0, 0}).x;
    g.y.want[i] = cam->WorldToScreenPoint({0, grid.y[i], 0}).y;
  }
  // How far each column reaches left and right and each row up and down, and the spacing
  // that keeps neighbours apart (never more than the ring has already).
  for (const RingPlace& p : RingPlaces()) {
    Reach r = ReachOf(p.button, ppu);
    g.x.low[p.column] = std::max(g.x.low[p.column], r.left);
    g.x.high[p.column] = std::max(g.x.high[p.column], r.right);
    g.y.low[p.row] = std::max(g.y.low[p.row], r.up);
    g.y.high[p.row] = std::max(g.y.high[p.row], r.down);
    g.spacing = std::max(g.spacing, r.width + kButtonGap);
  }
  g.x.lo = g.y.lo = kScreenMargin;
  g.x.hi = width - kScreenMargin;
  g.y.hi = height - kScreenMargin;
  g.Fit();

  std::vector<UiRect> keepOut;
  auto avoid = [&keepOut](GameObject* go) {
    RectTransform* rt = go && go->activeInHierarchy() ? go->GetComponent<RectTransform>() : nullptr;
    if (rt && rt->laidOut() && !rt->screenRect().empty()) keepOut.push_back(rt->screenRect());
  };
  if (LeftPanel* toolbar = LeftPanel::Instance()) avoid(toolbar->gameObject());
  for (Transform* child : transform()->children()) avoid(child->gameObject());
  for (int pass = 0; pass < 2; ++pass)
    for (const UiRect& k : keepOut) g.MoveOutOf(k, kScreenMargin);

  for (int i = 0; i < 3; ++i) {
    grid.x[i] = cam->ScreenToWorldPoint({g.x.at[i], 0, 0}).x;
    grid.y[i] = cam->ScreenToWorldPoint({0, g.y.at[i], 0}).y;
  }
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

// The use button sits above the thing, under the pointer: an item is used the way it points
// (a firearm fires along its barrel), not turned toward the button.
void PossessPanel::Use() {
  Usable* usable = FirstUsable();
  if (Item* item = dynamic_cast<Item*>(usable)) item->UseWhereItPoints();
  else if (usable) usable->Use();
}

void PossessPanel::Flip() {
  Usable* usable = FirstUsable();
  if (!usable) return;
  Transform* t = PossessedObject.get()->transform();
  Vec3 s = t->localScale();
  t->SetLocalScale({-s.x, s.y, s.z});
  usable->Flip();
}
