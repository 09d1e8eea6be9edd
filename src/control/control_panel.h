// The control panel: take charge of one person. While the panel is open, a tap on a living
// person puts it under control. Base mode offers its poses as a strip of live previews, a
// flip button, a chase button (the camera follows the person), give mode (the next item the
// person's free hand touches is taken), and two sliders: pose strength and remaining blood.
// In item mode a tap on the scene makes the person use what it holds: its arms aim firearms
// at the tap and fire, other items are used (a stab). The person is let go when the panel
// closes, when it dies and when it is deleted.
//
// The pose strip: one preview per pose clip of the person's animator, sorted by name, each
// a copy of the person's pose skeleton parked far outside the playground and filmed by a
// camera of its own into a 512 x 512 texture that the preview's button shows. The copies
// animate on real time, so they move while the game is paused. The preview template itself
// is the first choice of the strip: its button plays the neutral pose, "Empty".
#pragma once
#include <string>
#include <vector>

#include "objects/audio.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace ry {
class GameObject;
class Label;
class Slider;
}  // namespace ry
class Hand;
class Human;

class ControlPanel : public ry::Component {
  RY_COMPONENT(ControlPanel)
 public:
  // How near the pointer a person's body must be for a tap to select it.
  static constexpr float kSelectRadius = 1;
  // How long the marker over a newly selected person stays, in real seconds.
  static constexpr float kPointerSeconds = 2;
  // Each pose preview's copy of the skeleton lies this far apart, on a line far outside the
  // playground, filmed from this close.
  static constexpr float kPreviewSpacing = 100;
  static constexpr float kPreviewOrigin = -100000;
  static constexpr float kPreviewHalfHeight = 2;
  static constexpr int kPreviewTexturePixels = 512;
  // The previews film in turns: each one frame in this many (all of them when the strip appears).
  static constexpr int kPreviewFilmEvery = 3;

  // --- process-wide state (kept across a scene reload)
  static inline ControlPanel* Instance = nullptr;
  static inline ry::Ref<Human> CreatureUnderControl;  // reads as none once the person is gone
  static inline bool IsReadyToTakeAnItem = false;     // give mode
  static void ResetStatics();

  // --- authored
  ry::Ref<ry::GameObject> _baseControls;  // shown while a person is under control
  ry::Ref<ry::GameObject> _baseControlsChaseButton, _baseControlsStopChasingButton;
  ry::Ref<ry::GameObject> _itemControls;           // item mode
  ry::Ref<ry::GameObject> _itemControlsUseButton;  // shown only while the person holds an item
  ry::Ref<ry::GameObject> _selectCreatureMessage, _interactWithScreenMessage, _dragIntoHandMessage;
  ry::Ref<ry::GameObject> _giveButton, _giveCancelButton;
  ry::Ref<ry::GameObject> _previewsGroup;        // holds the strip
  ry::Ref<ry::GameObject> _posePreviewTemplate;  // one preview; also the "Empty" choice
  ry::Color _selectedPoseBackgroundColor{0.35f, 0.95f, 0.55f, 0.9f};
  ry::Ref<ry::Slider> _creaturePoseInfluenceSlider;
  ry::Ref<ry::Slider> _creatureBloodSlider;  // remaining blood as a fraction, 0..1
  ry::Ref<ry::GameObject> _pointerTemplate;   // the marker over a newly selected person
  // Shown in the strip instead of previews when the person has no skeleton left to show.
  ry::Ref<ry::Label> _noPosesMessage;
  std::vector<Audio::Clip> _selectSounds;  // at the person's head when it is selected
  std::vector<Audio::Clip> _poseSounds;    // when a pose is chosen

  // --- for the buttons and sliders
  void Give();
  void CancelGive();
  void CheckGiveButton();
  void SwitchItemPanel();
  void DropItem();
  void Flip();
  void Chase();
  void StopChasing();
  void SetRagdollPoseInfluence();
  // Plays `pose` on the person under control and lights the preview of `button`.
  void ChoosePose(const std::string& pose, ry::GameObject* button);
  void ChangeButtonBackground(ry::GameObject* button);
  // Takes charge of `person`, as a tap on it does (the benchmarks, without a pointer).
  void Select(Human* person);

  // --- readings
  bool isInItemMode() const;
  bool isChasing() const { return _isChasing; }
  const std::vector<ry::Ref<ry::GameObject>>& generatedPreviews() const { return _generatedPreviews; }
  ry::GameObject* pointerInstance() const { return _pointerInstance.get(); }
  // The back and front hands of `person` (either may be none).
  static Hand* BackHand(const Human* person);
  static Hand* FrontHand(const Human* person);

  // --- engine callbacks
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // After every Update, so the grab tool's pick of this frame and this frame's deaths are seen.
  void LateUpdate() override;

 private:
  void Hide();
  bool UseItems();
  void TrySelect();
  void FollowBlood(Human* person);
  void DevelopmentKeys(Human* person);
  void UpdateBasePanelScale();
  void ShowPointer();
  void DestroyPointer();
  ry::Sequence PointerSequence();
  void GeneratePosesPreviews();
  void DestroyGeneratedPreviews();
  ry::GameObject* MakePreview(Human* person, const std::string& pose, int index);
  void HighlightCurrentPose(Human* person);
  void ShowPreviewCameras(bool on);
  void PlaySound(const std::vector<Audio::Clip>& clips, ry::Vec2 at) const;

  std::vector<ry::Ref<ry::GameObject>> _generatedPreviews;
  ry::Ref<ry::GameObject> _pointerObjectToFollow;
  ry::Ref<ry::GameObject> _pointerInstance;
  bool _isChasing = false;
  int _deletionListener = 0;
  bool _stripShown = false;
  int64_t _filmAllFrame = -1;  // the frame the strip appeared: every preview films
};
