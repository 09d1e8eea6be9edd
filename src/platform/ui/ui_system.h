// UiSystem: the scene service that runs the UI. Each frame:
//
//   InputDevice::Sample(backend);
//   scene.Service<UiSystem>().ProcessInput();   // before the game's Update reads the pointer
//   scene.Tick(dt);                              // Render() draws the UI after the cameras
//
// ProcessInput lays the UI out, works out which element each pointer is over (what
// EventSystem::IsPointerOverUI answers for the rest of the frame), sends pointer down,
// up and click to the element under the pointer, moves sliders and scroll views and
// runs text editing: the focused field's own editor (see InputField) takes the keys,
// the typed text and the input method's composition from InputDevice; while a field is
// focused in a window, SDL's text input is on (the on-screen keyboard on phones) and
// the input method's candidates sit at the caret. Render draws every visible element through Dear ImGui draw lists
// handed to the Renderer. Headless (no GL), drawing is skipped; layout, hit testing and
// events work the same.
//
// Hit testing walks the elements of the active, enabled canvases in drawing order and
// takes the topmost whose rectangle (clipped by the scroll views around it) holds the
// point and which carries an enabled graphic with raycastTarget. The element that gets
// the pointer's events is the nearest one at or above the hit that handles any: a
// PointerHandler, a control (button, toggle, slider, text field) or a scroll view.
#pragma once
#include <SDL_rect.h>
#include <imgui.h>

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_types.h"

namespace ry {

class Renderer;
class RectTransform;
class Canvas;
class InputField;
class Selectable;
class ScrollRect;
class Slider;

class UiSystem : public SceneService {
 public:
  explicit UiSystem(Scene& scene);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // One laid-out element: its rectangle and the clip of the scroll views around it.
  struct Element {
    Ref<RectTransform> rect;
    UiRect screen;
    UiRect clip;
  };

  // --- per frame
  void ProcessInput();
  // Works out every element's screen rectangle. ProcessInput and Render run it; call it
  // to read rectangles right after building or changing the UI.
  void Layout();
  void Render() override;
  void Cleared() override;

  // --- queries (as of the last layout)
  // Elements of the visible canvases in drawing order (last = topmost).
  const std::vector<Element>& elements() const { return elements_; }
  // The topmost raycast-target element under a screen point, or null.
  GameObject* Raycast(Vec2 screen) const;
  // As of the last ProcessInput: -1 the mouse, 0, 1, ... the touches by list index.
  bool IsPointerOverUI(int pointerId) const;
  // The nearest element at or above `hit` that handles pointer events, or null.
  static GameObject* EventTarget(GameObject* hit);

  // --- text editing
  InputField* focusedField() const;
  // The keys are a text field's this frame: one is focused, or a key (Enter, Escape, Tab)
  // just ended its editing. Keyboard shortcuts stand aside then, so the Escape that leaves
  // a field does not also close its panel.
  bool keyboardTaken() const;
  void Focus(InputField* field);
  // Ends editing of the focused field (raises its onEndEdit).
  void EndEdit();
  // Where copy, cut and paste go: Clipboard::System() unless a test sets another.
  Clipboard& clipboard() const { return clipboard_ ? *clipboard_ : Clipboard::System(); }
  void SetClipboard(Clipboard* clipboard) { clipboard_ = clipboard; }

  // Dear ImGui is set up (created on the first draw, or when a text field is edited).
  bool imguiReady() const { return ctx_ != nullptr; }
  const UiFonts& fonts() const { return fonts_; }

 private:
  struct Pointer {
    int key = 0;  // -1 the mouse, else the finger id
    bool active = false;
    Ref<GameObject> press;
    Ref<Slider> slider;
    Ref<ScrollRect> scroll;
    std::vector<Ref<Selectable>> pressed;
    Ref<InputField> field;  // a press in a field places its caret; the drag selects
    Vec2 downPos, lastPos;
    bool clickEligible = false;
    bool scrolling = false;
  };
  struct PointerFrame {
    int pointerId;
    Vec2 pos;
    bool down, held, up, cancelled;
  };

  void LayoutCanvas(Canvas* canvas);
  void FitContent(GameObject* go);
  void Place(GameObject* go, const UiRect& parentRect, float scale, const UiRect& clip, Canvas* canvas, bool root);
  void ApplyScroll(ScrollRect* view, const UiRect& viewRect, float scale);

  Pointer& PointerFor(int key);
  void HandlePointer(Pointer& p, const PointerFrame& f);
  void Release(Pointer& p, const PointerFrame* f, GameObject* hit);
  void UpdateHover(GameObject* hit);
  void Click(GameObject* target, const PointerFrame& f);
  void RunTextEditing();
  // How many times a held editing key acts this frame: once when pressed, then repeated
  // after a pause while held (real time, so also while the game is paused).
  int KeyPresses(const char* name);
  // The caret position in `field` nearest a screen point.
  size_t ByteAt(InputField* field, Vec2 screen);
  void PointerInField(InputField* field, Vec2 screen, bool pressed);
  void ScrollToCaret(InputField* field);
  void FocusNextField(InputField* from);
  void SetPlatformTextInput(InputField* field);

  bool EnsureImGui();
  void BeginImGuiFrame();
  void DrawElements();

  Scene& scene_;
  Renderer* renderer_;
  std::vector<Element> elements_;
  std::vector<Ref<RectTransform>> laidOut_;
  std::map<int, bool> over_;
  std::vector<Pointer> pointers_;
  Ref<Selectable> hovered_;
  Ref<InputField> focused_;
  bool scrolled_ = false;
  std::map<std::string, float> keyHeld_;  // editing keys held, and for how long
  double lastFieldPress_ = -1;              // when and where a field was last pressed (double press)
  Vec2 lastFieldPressAt_;
  bool textInputOn_ = false;
  SDL_Rect textInputRect_{};  // where SDL was last told the caret is
  bool keyEndedEdit_ = false;  // this frame
  // The input method's composition when the focused field took focus: one left over from
  // another field, shown nowhere until the input method moves on.
  std::optional<std::string> staleComposition_;
  Clipboard* clipboard_ = nullptr;

  ImGuiContext* ctx_ = nullptr;
  ImTextureID fontTexture_ = nullptr;
  UiFonts fonts_;
  bool frameOpen_ = false;
};

}  // namespace ry
