/*
 * Assembles ready-made UI objects from code by adding components and setting their fields. Every
 * element other than a canvas goes through CreateElement, which makes the child object and its
 * RectTransform; the calling function then adds a graphic or control to it. Captions and scroll
 * content are further children made with the same functions. `parent` must not be null, since it
 * is dereferenced at once to reach its scene.
 */
#include "platform/ui/ui_builder.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_style.h"

namespace ry::ui {

GameObject* CreateCanvas(Scene& scene, const std::string& name, CanvasRenderMode mode, int sortingOrder) {
  GameObject* go = scene.CreateObject(name);
  go->AddComponent<RectTransform>();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = mode;
  canvas->sortingOrder = sortingOrder;
  // World-space canvases get no scaler: UiSystem takes their scale from how tall the canvas
  // appears through the main camera.
  if (mode == CanvasRenderMode::ScreenSpace) go->AddComponent<CanvasScaler>();
  return go;
}

RectTransform* CreateElement(GameObject* parent, const std::string& name, Vec2 position, Vec2 size, Vec2 anchor) {
  GameObject* go = parent->scene().CreateObject(name, parent->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetAnchor(anchor);
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

GameObject* CreatePanel(GameObject* parent, const std::string& name, Vec2 position, Vec2 size, Vec2 anchor) {
  RectTransform* rt = CreateElement(parent, name, position, size, anchor);
  rt->gameObject()->AddComponent<UiImage>()->SetPanelLook();
  return rt->gameObject();
}

UiImage* CreateImage(GameObject* parent, const std::string& name, Vec2 position, Vec2 size, Vec2 anchor) {
  return CreateElement(parent, name, position, size, anchor)->gameObject()->AddComponent<UiImage>();
}

Label* CreateLabel(GameObject* parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                   Vec2 anchor) {
  auto* label = CreateElement(parent, name, position, size, anchor)->gameObject()->AddComponent<Label>();
  label->text = text;
  return label;
}

Button* CreateButton(GameObject* parent, const std::string& name, const std::string& caption, Vec2 position,
                     Vec2 size, Vec2 anchor) {
  GameObject* go = CreateElement(parent, name, position, size, anchor)->gameObject();
  go->AddComponent<UiImage>()->SetButtonLook();
  auto* button = go->AddComponent<Button>();
  if (!caption.empty()) {
    // The zero size is only a starting value. Stretch then ties the caption to the button's
    // rectangle with a margin, so it follows the button's size.
    Label* text = CreateLabel(go, "Text", caption, {0, 0}, {0, 0});
    text->GetComponent<RectTransform>()->Stretch(12, 6, 12, 6);
  }
  return button;
}

Toggle* CreateToggle(GameObject* parent, const std::string& name, const std::string& caption, Vec2 position,
                     Vec2 size, Vec2 anchor) {
  GameObject* go = CreateElement(parent, name, position, size, anchor)->gameObject();
  auto* toggle = go->AddComponent<Toggle>();
  if (!caption.empty()) {
    // Room for the switch plus a gap of 20: at the default switchHeight of 46 this is 46 * 1.8 +
    // 20 = 102.8 reference pixels. The style is read once here, so changing it later does not move
    // captions already made.
    float switchWidth = UiStyle::Current().switchHeight * 1.8f + 20;
    Label* text = CreateLabel(go, "Label", caption, {0, 0}, {0, 0});
    text->alignment = UiAlignment::MiddleLeft;
    text->GetComponent<RectTransform>()->Stretch(switchWidth, 0, 0, 0);
  }
  return toggle;
}

Slider* CreateSlider(GameObject* parent, const std::string& name, float min, float max, Vec2 position, Vec2 size,
                     Vec2 anchor) {
  auto* slider = CreateElement(parent, name, position, size, anchor)->gameObject()->AddComponent<Slider>();
  slider->minValue = min;
  slider->maxValue = max;
  // The range is set first; the value then starts at its low end without notifying listeners.
  slider->SetValueWithoutNotify(min);
  return slider;
}

InputField* CreateInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                             Vec2 position, Vec2 size, Vec2 anchor) {
  auto* field = CreateElement(parent, name, position, size, anchor)->gameObject()->AddComponent<InputField>();
  field->placeholder = placeholder;
  return field;
}

ScrollRect* CreateScrollView(GameObject* parent, const std::string& name, Vec2 position, Vec2 size, Vec2 anchor) {
  GameObject* go = CreateElement(parent, name, position, size, anchor)->gameObject();
  auto* view = go->AddComponent<ScrollRect>();
  RectTransform* content = CreateElement(go, "Content", {0, 0}, {0, 0});
  // Both anchors lie on the view's top edge, from its left to its right corner, so a zero
  // sizeDelta.x makes the content as wide as the view. With the pivot at the top, added height
  // grows downwards.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  layout->controlChildWidth = true;
  layout->fitContent = true;
  // UiSystem scrolls the content only while it is a direct child of the view, as it is here.
  view->content = content;
  return view;
}

}  // namespace ry::ui
