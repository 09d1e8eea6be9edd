#include "control/control_panel.h"

#include <algorithm>
#include <cmath>

#include "control/pose_preview_camera.h"
#include "creatures/appearance.h"
#include "creatures/arm.h"
#include "creatures/body_part.h"
#include "creatures/hand.h"
#include "creatures/human.h"
#include "interaction/deletion.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/item.h"
#include "objects/weapon.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/camera_follow/camera_follow.h"
#include "platform/core/core.h"
#include "platform/core/log.h"
#include "platform/input/input_device.h"
#include "platform/physics/physics.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace {
void Show(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}
bool Shown(const Ref<GameObject>& go) { return go && go.get()->activeSelf(); }
bool Holds(const Hand* hand) { return hand && hand->Item(); }
Hand* HandOf(const RotateToSurface* sensor) {
  return sensor ? sensor->GetComponentInChildren<Hand>(true) : nullptr;
}
constexpr Color kNotChosen{1, 1, 1, 0};
}  // namespace

void ControlPanel::ResetStatics() {
  Instance = nullptr;
  CreatureUnderControl.Reset();
  IsReadyToTakeAnItem = false;
}

Hand* ControlPanel::BackHand(const Human* person) { return person ? HandOf(person->backHand()) : nullptr; }
Hand* ControlPanel::FrontHand(const Human* person) { return person ? HandOf(person->frontHand()) : nullptr; }

// ---------------------------------------------------------------- lifecycle

void ControlPanel::Awake() {
  Instance = this;
  _generatedPreviews.clear();
  // The hands' side of give mode: only the person under control takes an item, only while
  // asked to, and then the panel leaves give mode.
  Hand::IsAskedToTakeAnItem = [](const Human* person) {
    return IsReadyToTakeAnItem && person && person == CreatureUnderControl.get();
  };
  Hand::OnItemTaken = [] {
    if (ControlPanel* panel = Instance) {
      panel->CancelGive();
      panel->CheckGiveButton();
    }
  };
}

void ControlPanel::OnEnable() {
  UpdateBasePanelScale();
  Show(_selectCreatureMessage, true);
  Show(_interactWithScreenMessage, true);
  // A person under control that is deleted is let go in the same frame.
  _deletionListener = Deletion::Join([this](GameObject* root) {
    if (Human* person = CreatureUnderControl.get(); person && Deletion::IsInside(person->gameObject(), root)) Hide();
  });
}

void ControlPanel::OnDisable() {
  Deletion::Leave(_deletionListener);
  _deletionListener = 0;
  Hide();
}

void ControlPanel::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The hide steps: the panel stays as it is otherwise, with nobody under control.
void ControlPanel::Hide() {
  Show(_baseControls, false);
  Show(_itemControls, false);
  CancelGive();
  DestroyPointer();
  DestroyGeneratedPreviews();
  StopChasing();
  CreatureUnderControl.Reset();
}

// ---------------------------------------------------------------- every frame

void ControlPanel::LateUpdate() {
  Human* person = CreatureUnderControl.get();
  // Dead, or gone from the scene by other means than a deletion: let go.
  if (person ? person->IsDead : Shown(_baseControls) || Shown(_itemControls)) {
    Hide();
    return;
  }
  if (isInItemMode()) {
    ShowPreviewCameras(false);
    UseItems();
    return;
  }
  TrySelect();
  if ((person = CreatureUnderControl.get())) {
    Show(_itemControlsUseButton, std::any_of(person->Arms.begin(), person->Arms.end(), [](const Ref<Arm>& a) {
           return a && Holds(a.get()->Hand());
         }));
    FollowBlood(person);
    DevelopmentKeys(person);
  }
  if (GameObject* marker = _pointerInstance.get())
    if (GameObject* head = _pointerObjectToFollow.get()) marker->transform()->SetPosition(head->transform()->position());
  ShowPreviewCameras(Shown(_baseControls) && gameObject()->activeInHierarchy());
}

// Item mode: a press on the scene makes the person use what it holds, a firearm aimed at
// the press first. Nothing is used while the person, or a part of it, is being dragged.
bool ControlPanel::UseItems() {
  Human* person = CreatureUnderControl.get();
  if (!person || Input::IsInputOverUI() || !Input::Down() || person->IsGrabbedByTool) return false;
  if (GameObject* held = Grabber::GrabbedObject(); held && held->GetComponentInParent<Human>() == person) return false;
  Show(_interactWithScreenMessage, false);
  for (const Ref<Arm>& a : person->Arms) {
    Arm* arm = a.get();
    ::Hand* hand = arm ? arm->Hand() : nullptr;
    Item* item = hand ? hand->Item() : nullptr;
    if (!item) continue;
    if (dynamic_cast<Weapon*>(item)) arm->Aim();
    else item->Use();
  }
  return true;
}

void ControlPanel::TrySelect() {
  if (Input::IsInputOverUI() || !Input::Down()) return;
  Collider2D* c = Input::GetClosestCollider(Input::WorldPosition().xy(), kSelectRadius);
  Rigidbody2D* body = c ? c->attachedRigidbody() : nullptr;
  if (!body || !body->gameObject()->CompareTag("Creature")) return;
  BodyPart* part = c->gameObject()->GetComponentInParent<BodyPart>();
  if (!part || part->DisconnectedFromHead) return;
  Human* person = part->Creature.get();
  if (!person || person == CreatureUnderControl.get() || person->IsDead) return;
  Select(person);
}

void ControlPanel::Select(Human* person) {
  if (!person || person->IsDead) return;
  Show(_selectCreatureMessage, false);
  StopChasing();
  CreatureUnderControl = person;
  CheckGiveButton();
  if (Slider* pose = _creaturePoseInfluenceSlider.get()) pose->SetValueWithoutNotify(person->PoseInfluence);
  // The raw amount, which the slider holds at its top until the blood rule below brings it
  // down to the fraction left, in this same frame.
  if (Slider* blood = _creatureBloodSlider.get()) blood->SetValue(person->CurrentBlood);
  Show(_baseControls, true);
  DestroyGeneratedPreviews();
  GeneratePosesPreviews();
  DestroyPointer();
  _pointerObjectToFollow = person->Head();
  ShowPointer();
  if (GameObject* head = person->Head()) PlaySound(_selectSounds, head->transform()->position().xy());
}

// The blood slider only ever moves down while the same person stays under control, and the
// pose strength is never above what blood is left: not when the blood runs out, nor when the
// player drags the pose strength up past it.
void ControlPanel::FollowBlood(Human* person) {
  Slider* blood = _creatureBloodSlider.get();
  const float initial = person->initialAmountOfBlood();
  if (!blood || initial <= 0) return;
  const float f = person->CurrentBlood / initial;
  if (blood->value() > f) blood->SetValue(f);
  if (Slider* pose = _creaturePoseInfluenceSlider.get(); pose && pose->value() > blood->value())
    pose->SetValue(blood->value());
}

void ControlPanel::DevelopmentKeys(Human* person) {
  if (!Log::IsDevelopmentBuild()) return;
  if (InputDevice::GetKeyDown("Q")) person->PreviousPose();
  if (InputDevice::GetKeyDown("E")) person->NextPose();
  if (InputDevice::GetKeyDown("F")) Flip();
}

// ---------------------------------------------------------------- the buttons

void ControlPanel::Give() {
  IsReadyToTakeAnItem = true;
  Show(_dragIntoHandMessage, true);
  Show(_giveButton, false);
  Show(_giveCancelButton, true);
}

void ControlPanel::CancelGive() {
  IsReadyToTakeAnItem = false;
  Show(_dragIntoHandMessage, false);
  CheckGiveButton();
  Show(_giveCancelButton, false);
}

// While give mode is on the cancel button stands in the give button's place.
void ControlPanel::CheckGiveButton() {
  Human* person = CreatureUnderControl.get();
  if (!person) return;
  const bool bothFull = Holds(BackHand(person)) && Holds(FrontHand(person));
  Show(_giveButton, !bothFull && !IsReadyToTakeAnItem);
}

void ControlPanel::SwitchItemPanel() {
  CancelGive();
  Show(_itemControls, !Shown(_itemControls));
  UpdateBasePanelScale();
}

void ControlPanel::DropItem() {
  if (Human* person = CreatureUnderControl.get())
    for (const Ref<Arm>& a : person->Arms)
      if (::Hand* hand = a ? a.get()->Hand() : nullptr) hand->Drop();
  CheckGiveButton();
  SwitchItemPanel();
}

void ControlPanel::Flip() {
  if (Human* person = CreatureUnderControl.get(); person && !person->IsDead) person->Flip();
}

void ControlPanel::Chase() {
  Human* person = CreatureUnderControl.get();
  if (!person) return;
  Show(_baseControlsChaseButton, false);
  Show(_baseControlsStopChasingButton, true);
  _isChasing = true;
  if (CameraFollow* follow = CameraFollow::Instance())
    for (const Ref<BodyPart>& part : person->ConnectedBodyParts)
      if (BodyPart* p = part.get()) follow->AddCameraTarget(p->gameObject(), 1, 1, 0, {});
}

void ControlPanel::StopChasing() {
  Show(_baseControlsChaseButton, true);
  Show(_baseControlsStopChasingButton, false);
  _isChasing = false;
  if (CameraFollow* follow = CameraFollow::Instance()) follow->RemoveAllCameraTargets(0);
}

void ControlPanel::SetRagdollPoseInfluence() {
  Human* person = CreatureUnderControl.get();
  Slider* pose = _creaturePoseInfluenceSlider.get();
  if (person && pose) person->PoseInfluence = pose->value();
}

bool ControlPanel::isInItemMode() const { return Shown(_itemControls); }

// The base controls take no width in item mode: scaled to nothing across, and off the
// interface, which draws by its own rectangles.
void ControlPanel::UpdateBasePanelScale() {
  GameObject* base = _baseControls.get();
  if (!base) return;
  Vec3 s = base->transform()->localScale();
  base->transform()->SetLocalScale({isInItemMode() ? 0.0f : 1.0f, s.y, s.z});
  if (CreatureUnderControl) Show(_baseControls, !isInItemMode());
}

void ControlPanel::PlaySound(const std::vector<Audio::Clip>& clips, Vec2 at) const {
  if (Audio* audio = Audio::Instance; audio && !clips.empty()) audio->MakeRandomlyPickedSound(clips, at, nullptr, 1, 128, false);
}

// ---------------------------------------------------------------- the marker

void ControlPanel::ShowPointer() {
  if (!_pointerTemplate) return;
  StartSequence(PointerSequence());
}

Sequence ControlPanel::PointerSequence() {
  GameObject* head = _pointerObjectToFollow.get();
  Vec3 at = head ? head->transform()->position() : Vec3{};
  _pointerInstance = scene().Instantiate(_pointerTemplate.get(), at, 0);
  co_await WaitRealSeconds(kPointerSeconds);
  if (GameObject* marker = _pointerInstance.get()) scene().Destroy(marker);
  _pointerInstance.Reset();
}

void ControlPanel::DestroyPointer() {
  if (GameObject* marker = _pointerInstance.get(); marker && !marker->isDestroying()) scene().Destroy(marker);
  _pointerInstance.Reset();
  StopAllSequences();
}

// ---------------------------------------------------------------- the pose strip

void ControlPanel::GeneratePosesPreviews() {
  Human* person = CreatureUnderControl.get();
  GameObject* tmpl = _posePreviewTemplate.get();
  if (!person || !tmpl || !_previewsGroup) return;
  // The template is the neutral choice, for whoever is under control now.
  if (Button* own = tmpl->GetComponentInChildren<Button>(true)) {
    own->onClick.RemoveAllListeners();
    Ref<GameObject> button = own->gameObject();
    own->onClick.AddListener([this, button] { ChoosePose("Empty", button.get()); });
  }
  Animator* animator = person->GetComponentInChildren<Animator>(true);
  GameObject* skeleton = animator ? animator->gameObject() : nullptr;
  const bool visible = skeleton && skeleton->activeInHierarchy();
  if (Label* message = _noPosesMessage.get()) message->gameObject()->SetActive(!visible);
  if (visible) {
    std::vector<const AnimationClip*> clips = animator->clips();
    std::stable_sort(clips.begin(), clips.end(),
                     [](const AnimationClip* a, const AnimationClip* b) { return a->name() < b->name(); });
    int i = 0;
    for (const AnimationClip* clip : clips)
      if (GameObject* preview = MakePreview(person, clip->name(), i++)) _generatedPreviews.emplace_back(preview);
  }
  HighlightCurrentPose(person);
  _stripShown = false;  // a new strip: every preview films its first picture
  ShowPreviewCameras(true);
}

// A copy of the skeleton playing `pose`, mirrored, upright and visible, far from the
// scene; its camera; and the preview that shows what the camera films.
GameObject* ControlPanel::MakePreview(Human* person, const std::string& pose, int index) {
  Animator* animator = person->GetComponentInChildren<Animator>(true);
  GameObject* skeleton = animator->gameObject();
  const Vec3 at{kPreviewSpacing * static_cast<float>(index) + kPreviewOrigin, kPreviewOrigin, 0};
  GameObject* clone = scene().Instantiate(skeleton, at, 0);
  Vec3 s = skeleton->transform()->localScale();
  clone->transform()->SetLocalScale({-std::fabs(s.x), s.y, s.z});
  clone->transform()->SetRotation(0);
  clone->transform()->SetPosition(at);
  if (Animator* copy = clone->GetComponent<Animator>()) {
    copy->updateMode = AnimatorUpdateMode::UnscaledTime;
    copy->Play(pose);
    // A pose that is played once and then held (lying down) is shown where it ends.
    if (const AnimationClip* clip = copy->currentClip(); clip && !clip->loop()) copy->Advance(clip->length());
  }
  if (PoseGhost* ghost = clone->GetComponent<PoseGhost>()) scene().Destroy(ghost);
  for (SpriteRenderer* r : clone->GetComponentsInChildren<SpriteRenderer>(true)) r->color = {1, 1, 1, 1};

  GameObject* cameraObject = scene().CreateObject("Camera");
  cameraObject->transform()->SetPosition({at.x, at.y, at.z - 1});
  auto* camera = cameraObject->AddComponent<OrthoCamera>();
  camera->orthographicSize = kPreviewHalfHeight;
  camera->nearClipPlane = -10;
  camera->farClipPlane = 10;
  camera->FilmOnly(clone);  // nothing else is near it: the rest of the scene is not looked at
  auto* film = cameraObject->AddComponent<PosePreviewCamera>();
  film->Film(camera, kPreviewTexturePixels);

  GameObject* preview = scene().Instantiate(_posePreviewTemplate.get(), _previewsGroup.get()->transform());
  preview->SetName(pose);
  preview->SetActive(true);
  cameraObject->transform()->SetParent(preview->transform(), true);
  clone->transform()->SetParent(preview->transform(), true);
  if (RawImage* picture = preview->GetComponentInChildren<RawImage>(true)) picture->texture = film->texture();
  if (Button* button = preview->GetComponentInChildren<Button>(true)) {
    button->onClick.RemoveAllListeners();
    button->gameObject()->SetName(pose + " Pose Button");
    Ref<GameObject> b = button->gameObject();
    Ref<GameObject> p = preview;
    button->onClick.AddListener([this, b, p] {
      if (GameObject* go = p.get()) ChoosePose(go->name(), b.get());
    });
    // The caption and the picture of the neutral choice are the template's own.
    for (Label* caption : button->GetComponentsInChildren<Label>(true)) caption->text = pose;
    for (UiImage* icon : button->GetComponentsInChildren<UiImage>(true))
      if (icon->gameObject() != button->gameObject()) icon->gameObject()->SetActive(false);
  }
  return preview;
}

void ControlPanel::DestroyGeneratedPreviews() {
  for (const Ref<GameObject>& p : _generatedPreviews)
    if (GameObject* preview = p.get(); preview && !preview->isDestroying()) {
      preview->SetActive(false);  // out of the strip's layout and off the cameras at once
      scene().Destroy(preview);
    }
  _generatedPreviews.clear();
}

void ControlPanel::ChoosePose(const std::string& pose, GameObject* button) {
  Human* person = CreatureUnderControl.get();
  if (!person) return;
  person->PlayPose(pose);
  ChangeButtonBackground(button);
  if (GameObject* head = person->Head()) PlaySound(_poseSounds, head->transform()->position().xy());
}

namespace {
// An image lights a preview when its parent holds the preview's button as second child:
// the background and the button's own face. Pictures inside the button are left alone.
GameObject* ButtonBeside(const UiImage* image) {
  Transform* parent = image->transform()->parent();
  if (!parent || parent->childCount() < 2) return nullptr;
  GameObject* second = parent->GetChild(1)->gameObject();
  return second->GetComponent<Button>() ? second : nullptr;
}
}  // namespace

void ControlPanel::ChangeButtonBackground(GameObject* button) {
  GameObject* group = _previewsGroup.get();
  if (!group) return;
  for (UiImage* image : group->GetComponentsInChildren<UiImage>(true))
    if (GameObject* beside = ButtonBeside(image)) image->color = beside == button ? _selectedPoseBackgroundColor : kNotChosen;
}

// The preview of the pose the person holds now is lit; the others are not.
void ControlPanel::HighlightCurrentPose(Human* person) {
  GameObject* group = _previewsGroup.get();
  Animator* animator = person->animator();
  if (!group) return;
  const std::string current = animator ? animator->currentStateName() : std::string("Empty");
  for (Button* button : group->GetComponentsInChildren<Button>(true)) {
    Transform* parent = button->transform()->parent();
    if (!parent || parent->gameObject()->isDestroying()) continue;
    const bool chosen = parent->gameObject()->name() == current;
    for (UiImage* image : parent->gameObject()->GetComponentsInChildren<UiImage>(true))
      if (ButtonBeside(image) == button->gameObject()) image->color = chosen ? _selectedPoseBackgroundColor : kNotChosen;
  }
}

// The previews' cameras film only while the strip is on screen, and in turns: each one draws
// a whole scene pass into its texture, which on a software renderer halves the frame rate with
// six of them at once. Every preview films on the frame the strip appears, then one frame in
// kPreviewFilmEvery (still 20 pictures a second), the others showing their last picture.
void ControlPanel::ShowPreviewCameras(bool on) {
  const int64_t frame = Time::frameCount();
  if (on && !_stripShown) _filmAllFrame = frame;
  _stripShown = on;
  int i = 0;
  for (const Ref<GameObject>& p : _generatedPreviews) {
    GameObject* preview = p.get();
    auto* film = preview ? preview->GetComponentInChildren<PosePreviewCamera>(true) : nullptr;
    OrthoCamera* camera = film ? film->camera() : nullptr;
    const bool now = on && (frame == _filmAllFrame || (frame + i++) % kPreviewFilmEvery == 0);
    if (camera && camera->enabled() != now) camera->SetEnabled(now);
  }
}
