#include "panels/left_panel.h"

#include "interaction/deletion.h"
#include "options/option_values.h"
#include "panels/message_toast.h"
#include "platform/core/core.h"
#include "platform/input/input_device.h"
#include "platform/net/analytics.h"
#include "platform/net/browser.h"
#include "platform/net/reachability.h"
#include "platform/render/material.h"
#include "platform/ui/ui_image.h"

using namespace ry;

namespace {
// Usage events stay on this computer (the data folder's analytics.log), and only while the
// player keeps the usage log switched on; development builds record none.
void SendUnlessDevelopment(const std::string& event, Analytics::Params params = {}) {
  if (!Log::IsDevelopmentBuild() && OptionValues::KeepUsageLog) Analytics::Send(event, std::move(params));
}
}  // namespace

// ---------------------------------------------------------------- toolbar

void LeftPanel::Awake() {
  _instance = this;
  _leftPanelButtons.clear();
  for (LeftPanelButton* b : GetComponentsInChildren<LeftPanelButton>()) _leftPanelButtons.emplace_back(b);
}

void LeftPanel::Start() {
  CameraToolSelected = true;
  GrabToolSelected = true;
}

void LeftPanel::OnEnable() {
  if (GameObject* b = SuggestButton.get()) b->SetActive(IsNetworkReachable ? IsNetworkReachable() : Network::IsReachable());
}

void LeftPanel::OnDestroy() {
  if (_instance.get() == this) _instance.Reset();
}

void LeftPanel::Update() {
  if (opening_) {
    const Browser::State state = opening_->Poll();
    if (state == Browser::State::Failed) ShowNoBrowserMessage();
    if (state != Browser::State::Opening) opening_.reset();
  }
  if (Log::IsDevelopmentBuild() && InputDevice::GetKey("Left Shift") && InputDevice::GetKeyDown("R")) RestartScene();
}

void LeftPanel::ShowOrHideOtherPanel(GameObject* panel) {
  if (panel && panel == _activePanel.get()) {
    panel->SetActive(false);
    _activePanel.Reset();
    return;
  }
  if (GameObject* open = _activePanel.get()) open->SetActive(false);
  if (panel) panel->SetActive(true);
  _activePanel = panel;
}

void LeftPanel::ShowOrHideOtherPanelAndDisableOutline(GameObject* panel) {
  ShowOrHideOtherPanel(panel);
  DisableButtonsOutlineExceptToggledAndChosen(nullptr);
}

void LeftPanel::DisableButtonsOutlineExceptToggledAndChosen(LeftPanelButton* excepted) {
  for (auto& r : _leftPanelButtons)
    if (LeftPanelButton* b = r.get(); b && !b->IsToggle && b != excepted) b->SwitchOutline(0);
}

void LeftPanel::SelectOrDeselectCameraTool() {
  CameraToolSelected = !CameraToolSelected;
  // The camera toggle reports under the grab tool's event name.
  SendUnlessDevelopment("Grab Tool Button Press", {{"Toggle", CameraToolSelected}});
}

void LeftPanel::SelectOrDeselectGrabTool() {
  GrabToolSelected = !GrabToolSelected;
  SendUnlessDevelopment("Grab Tool Button Press", {{"Toggle", GrabToolSelected}});
}

void LeftPanel::RestartScene() {
  SendUnlessDevelopment("Reset Button Press");
  Time::SetTimeScale(1);
  scene().RequestReload();
}

void LeftPanel::Clean() {
  CleanBlood();
  CleanGarbage();
}

void LeftPanel::CleanBlood() {
  for (GameObject* g : scene().FindAllWithTag("Splat")) scene().Destroy(g);
}

void LeftPanel::CleanGarbage() {
  int garbage = Layers::NameToLayer("Garbage");
  if (garbage < 0) return;
  std::vector<GameObject*> found;
  for (GameObject* r : scene().roots())
    r->ForEachInHierarchy([&](GameObject* g) {
      if (g->activeInHierarchy() && g->layer() == garbage) found.push_back(g);
    });
  for (GameObject* g : found) Deletion::Delete(g);  // a grabbed piece is let go at once
}

// Where no browser opens (none installed, a run without a window) the press would seem to
// do nothing: a message says so and gives the address. The desktop's opener may take a
// moment to find that it has no browser, so its answer is awaited frame by frame.
void LeftPanel::OpenURL(const std::string& url) {
  opening_ = std::make_shared<Browser::Opening>(Browser::Open(url));
  openingUrl_ = url;
  if (opening_->Poll() == Browser::State::Failed) {
    ShowNoBrowserMessage();
    opening_.reset();
  }
}

void LeftPanel::ShowNoBrowserMessage() { MessageToast::Show("No browser opened. The project page: " + openingUrl_); }

// ---------------------------------------------------------------- buttons

void LeftPanelButton::Awake() {
  auto images = GetComponentsInChildren<UiImage>();
  if (!images.empty()) {
    _face = images[0];
    _faceColor = images[0]->color;
  }
  if (images.size() >= 2) _image = images[1];
  else Log::Error("Toolbar button \"" + name() + "\" has no icon image to outline");
}

void LeftPanelButton::Start() {
  UiImage* img = _image.get();
  LeftPanel* panel = LeftPanel::Instance();
  if (img && panel && panel->Outline) img->material = panel->Outline->Copy();
  if (_enableOutlineOnStart) SwitchOutline(1);
}

// The outline alone is faint against the toolbar: a lit button's face takes the outline's
// green as well, so which tools are on reads from across the room.
void LeftPanelButton::SwitchOutline(int value) {
  if (UiImage* img = _image.get(); img && img->material) img->material->SetFloat("_OutlineAlpha", static_cast<float>(value));
  if (UiImage* face = _face.get(); face && face != _image.get())
    face->color = value == 1 ? kLitFace : _faceColor;
}

bool LeftPanelButton::IsOutlineEnabled() const {
  UiImage* img = _image.get();
  return img && img->material && img->material->GetFloat("_OutlineAlpha") == 1.0f;
}

void LeftPanelButton::OnPointerClick(const PointerEvent& e) {
  if (!e.target) return;
  LeftPanelButton* b = e.target->GetComponent<LeftPanelButton>();
  if (b && !b->IsToggle)
    if (LeftPanel* panel = LeftPanel::Instance()) panel->DisableButtonsOutlineExceptToggledAndChosen(this);
  SwitchOutline(IsOutlineEnabled() ? 0 : 1);
}
