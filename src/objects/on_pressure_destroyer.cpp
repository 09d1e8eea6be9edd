#include "objects/on_pressure_destroyer.h"

#include "creatures/body_part.h"
#include "objects/audio.h"
#include "objects/penetrative.h"
#include "platform/core/core.h"

using namespace ry;

namespace {

// Several parts often press on one crusher at once (a weight on both legs): each switches it
// to discrete while it presses, and it gets its own mode back once the last lets go, not
// the discrete mode a later part found on it.
struct CrusherHold {
  Ref<Rigidbody2D> body;
  CollisionDetectionMode ownMode;
  int holders;
};
std::vector<CrusherHold>& Holds() {
  static std::vector<CrusherHold> holds;
  return holds;
}

CrusherHold* HoldOf(Rigidbody2D* body) {
  auto& holds = Holds();
  std::erase_if(holds, [](const CrusherHold& h) { return !h.body; });
  for (CrusherHold& h : holds)
    if (h.body.get() == body) return &h;
  return nullptr;
}

// Returns the crusher's own mode.
CollisionDetectionMode TakeHold(Rigidbody2D* body) {
  if (CrusherHold* h = HoldOf(body)) {
    ++h->holders;
    return h->ownMode;
  }
  Holds().push_back({Ref<Rigidbody2D>(body), body->collisionDetectionMode(), 1});
  body->SetCollisionDetectionMode(CollisionDetectionMode::Discrete);
  return Holds().back().ownMode;
}

void LetGo(Rigidbody2D* body) {
  CrusherHold* h = HoldOf(body);
  if (!h) return;
  if (--h->holders > 0) return;
  body->SetCollisionDetectionMode(h->ownMode);
  h->body.Reset();
}

}  // namespace

void OnPressureDestroyer::Awake() {
  _collider = GetComponentInChildren<Collider2D>();
  _hingeJointBreaker = GetComponent<BodyPart>();
}

void OnPressureDestroyer::OnCollisionEnter2D(const Collision2D& collision) {
  Rigidbody2D* body = collision.otherBody;
  if (!body || !(_def._layerMask & Layers::Bit(body->gameObject()->layer()))) return;
  if (collision.other == _collisionCollider.get()) return;
  // A later crusher takes the place of an earlier one, which gets its own mode back.
  ReleaseCrusher();
  _collisionCollider = collision.other;
  _collisionDetectionMode = TakeHold(body);
  SleepUntil(0);
}

void OnPressureDestroyer::OnCollisionExit2D(const Collision2D& collision) {
  if (collision.other != _collisionCollider.get()) return;
  ReleaseCrusher();
}

// The crusher gets its own collision mode back.
void OnPressureDestroyer::ReleaseCrusher() {
  if (Collider2D* c = _collisionCollider.get())
    if (Rigidbody2D* body = c->attachedRigidbody()) LetGo(body);
  _collisionCollider.Reset();
}

// Hidden or gone, the part no longer feels the crusher, which must not stay discrete.
void OnPressureDestroyer::OnDisable() { ReleaseCrusher(); }

void OnPressureDestroyer::Update() {
  // Nothing presses on the part (nearly always): it sleeps until a crusher touches it.
  if (!_collisionCollider.wasSet() && _pressure <= 0) {
    SleepUntil(kSleepForever);
    return;
  }
  Collider2D* own = _collider.get();
  if (!own) return;
  Collider2D* crusher = _collisionCollider.get();
  Vec2 c = crusher ? own->bounds().center() : Vec2{};
  if (crusher && crusher->OverlapPoint(c)) {
    _pressure += _def._pressureChangeSpeed * Time::deltaTime();
    if (_pressure > _def._pressureCountBeforeExplode) Burst(c);
  } else if (_pressure > 0) {
    _pressure -= _def._pressureChangeSpeed * Time::deltaTime();
    if (_pressure < 0) _pressure = 0;
  }
}

void OnPressureDestroyer::Burst(Vec2 at) {
  _hasBurst = true;
  DropHeldItem(gameObject());
  if (BodyPart* part = _hingeJointBreaker.get()) {
    part->TearOff();
    part->MakeChildrenEscapeFromPressureDestroy();
  }
  // Blades stuck in what is about to vanish fall out rather than vanish with it.
  ReleaseStuckBlades();
  Vec3 p{at.x, at.y, 0};
  if (GameObject* blood = _def._popBlood.get()) scene().Instantiate(blood, p, 0);
  for (auto& gib : _def._certainGibs)
    if (GameObject* g = gib.get()) scene().Instantiate(g, p, 0);
  if (!_def._possibleGibs.empty()) {
    int i = Random::Range(0, static_cast<int>(_def._possibleGibs.size()));
    if (GameObject* g = _def._possibleGibs[static_cast<size_t>(i)].get()) scene().Instantiate(g, p, 0);
  }
  if (Audio* audio = Audio::Instance) audio->MakeSound(_def._popSound, at, nullptr, 1, 128, false);
  gameObject()->SetActive(false);
}

void OnPressureDestroyer::ReleaseStuckBlades() {
  for (Penetrative* blade : GetComponentsInChildren<Penetrative>())
    if (blade->IsStuck()) blade->Release();
}
