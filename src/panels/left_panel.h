// The main toolbar along the left edge: the camera and grab tool toggles, the buttons that
// open one panel at a time, restart, clean and a link. Each button shows that it is on by
// the outline its icon's material draws.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/net/browser.h"
#include "platform/render/material.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_image.h"


class LeftPanelButton;

class LeftPanel : public ry::Component {
  RY_COMPONENT(LeftPanel)
 public:
  static LeftPanel* Instance() { return _instance.get(); }
  // Tool flags; both on when the toolbar starts (so also after a restart).
  static inline bool CameraToolSelected = true;
  static inline bool GrabToolSelected = true;

  std::shared_ptr<ry::Material> Outline;  // each button draws its icon with its own copy
  ry::Ref<ry::GameObject> SuggestButton;

  void ShowOrHideOtherPanel(ry::GameObject* panel);
  void ShowOrHideOtherPanelAndDisableOutline(ry::GameObject* panel);
  void DisableButtonsOutlineExceptToggledAndChosen(LeftPanelButton* exceptedButton);
  void SelectOrDeselectCameraTool();
  void SelectOrDeselectGrabTool();
  void RestartScene();
  void Clean();
  void CleanBlood();
  void CleanGarbage();
  void OpenURL(const std::string& url);

  ry::GameObject* activePanel() const { return _activePanel.get(); }
  // Whether the network looks reachable (shows the suggestion button); tests may replace it.
  static inline bool (*IsNetworkReachable)() = nullptr;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowNoBrowserMessage();
  std::vector<ry::Ref<LeftPanelButton>> _leftPanelButtons;
  ry::Ref<ry::GameObject> _activePanel;
  std::shared_ptr<ry::Browser::Opening> opening_;  // the link's address on its way to the browser
  std::string openingUrl_;
  static inline ry::Ref<LeftPanel> _instance;
};

class LeftPanelButton : public ry::Component, public ry::PointerHandler {
  RY_COMPONENT(LeftPanelButton)
 public:
  bool IsToggle = false;
  bool _enableOutlineOnStart = false;

  void SwitchOutline(int value);
  bool IsOutlineEnabled() const;
  void OnPointerClick(const ry::PointerEvent& e) override;

  void Awake() override;
  void Start() override;
  ry::UiImage* image() const { return _image.get(); }
  // The face of a lit button.
  static constexpr ry::Color kLitFace{0.13f, 0.46f, 0.29f, 1.0f};

 private:
  ry::Ref<ry::UiImage> _image;
  ry::Ref<ry::UiImage> _face;  // the button's own image, the first in its hierarchy
  ry::Color _faceColor{1, 1, 1, 1};
};
