// Building UI from code in the game's style: each function makes a named scene object
// with a RectTransform and the components of one kind of element, under `parent`.
// Positions and sizes are reference pixels; the anchor (default the parent's centre) is
// both anchorMin and anchorMax, and the pivot is the element's centre.
//
//   GameObject* canvas = ui::CreateCanvas(scene, "Toolbar Canvas");
//   GameObject* panel = ui::CreatePanel(canvas, "Options Panel", {0, 0}, {900, 700});
//   Button* spawn = ui::CreateButton(panel, "Spawn Button", "Spawn", {0, 200}, {320, 110});
//   spawn->onClick.AddListener([] { ... });
#pragma once
#include <string>

#include "platform/core/math.h"
#include "platform/ui/canvas.h"

namespace ry {

class GameObject;
class Scene;
class RectTransform;
class UiImage;
class Label;
class Button;
class Toggle;
class Slider;
class InputField;
class ScrollRect;

namespace ui {

// A canvas (with a scaler at the default reference resolution when screen-space).
GameObject* CreateCanvas(Scene& scene, const std::string& name, CanvasRenderMode mode = CanvasRenderMode::ScreenSpace,
                         int sortingOrder = 0);
// A bare element: a scene object with a RectTransform.
RectTransform* CreateElement(GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
                             Vec2 anchor = {0.5f, 0.5f});
// A rounded, dark, translucent panel.
GameObject* CreatePanel(GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
                        Vec2 anchor = {0.5f, 0.5f});
UiImage* CreateImage(GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
                     Vec2 anchor = {0.5f, 0.5f});
Label* CreateLabel(GameObject* parent, const std::string& name, const std::string& text, Vec2 position, Vec2 size,
                   Vec2 anchor = {0.5f, 0.5f});
// A button face with its caption in a child label named "Text" (no child when caption is empty).
Button* CreateButton(GameObject* parent, const std::string& name, const std::string& caption, Vec2 position,
                     Vec2 size, Vec2 anchor = {0.5f, 0.5f});
// A switch with its caption in a child label named "Label", to the right of the switch.
Toggle* CreateToggle(GameObject* parent, const std::string& name, const std::string& caption, Vec2 position,
                     Vec2 size, Vec2 anchor = {0.5f, 0.5f});
Slider* CreateSlider(GameObject* parent, const std::string& name, float min, float max, Vec2 position, Vec2 size,
                     Vec2 anchor = {0.5f, 0.5f});
InputField* CreateInputField(GameObject* parent, const std::string& name, const std::string& placeholder,
                             Vec2 position, Vec2 size, Vec2 anchor = {0.5f, 0.5f});
// A scroll view with its content in a child named "Content": anchored at the top,
// as wide as the view, a vertical layout group that fits its height to its children.
ScrollRect* CreateScrollView(GameObject* parent, const std::string& name, Vec2 position, Vec2 size,
                             Vec2 anchor = {0.5f, 0.5f});

}  // namespace ui
}  // namespace ry
