#include "platform/ui/ui_system.h"

#include <SDL.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/time.h"
#include "platform/input/input_device.h"
#include "platform/render/ortho_camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace ry {

namespace {

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Pixel sizes rasterised into the atlas; text is drawn from the nearest larger one.
constexpr float kFontSizes[] = {16, 32, 64};

// Makes a context current for a scope and puts the previous one back.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* ctx) : previous_(ImGui::GetCurrentContext()) {
    if (ctx) ImGui::SetCurrentContext(ctx);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }

 private:
  ImGuiContext* previous_;
};

// Keys that text editing needs, by their names in InputDevice.
struct KeyBinding {
  ImGuiKey key;
  const char* name;
};
constexpr KeyBinding kKeys[] = {
    {ImGuiKey_Tab, "Tab"},          {ImGuiKey_LeftArrow, "Left"},   {ImGuiKey_RightArrow, "Right"},
    {ImGuiKey_UpArrow, "Up"},       {ImGuiKey_DownArrow, "Down"},   {ImGuiKey_PageUp, "PageUp"},
    {ImGuiKey_PageDown, "PageDown"}, {ImGuiKey_Home, "Home"},       {ImGuiKey_End, "End"},
    {ImGuiKey_Insert, "Insert"},    {ImGuiKey_Delete, "Delete"},    {ImGuiKey_Backspace, "Backspace"},
    {ImGuiKey_Space, "Space"},      {ImGuiKey_Enter, "Return"},     {ImGuiKey_Escape, "Escape"},
    {ImGuiKey_KeyPadEnter, "Keypad Enter"}, {ImGuiKey_A, "A"},      {ImGuiKey_C, "C"},
    {ImGuiKey_V, "V"},              {ImGuiKey_X, "X"},              {ImGuiKey_Y, "Y"},
    {ImGuiKey_Z, "Z"},
};

bool AnyKey(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (InputDevice::GetKey(n)) return true;
  return false;
}

const char* ClipboardGet(void*) {
  static char* text = nullptr;
  if (text) SDL_free(text);
  text = SDL_GetClipboardText();
  return text ? text : "";
}
void ClipboardSet(void*, const char* text) { SDL_SetClipboardText(text); }

// Cuts the edited text to the field's character limit.
int LimitText(ImGuiInputTextCallbackData* data) {
  int limit = *static_cast<int*>(data->UserData);
  if (limit <= 0 || data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  std::string cut = InputField::Truncate(std::string(data->Buf, static_cast<size_t>(data->BufTextLen)), limit);
  if (static_cast<int>(cut.size()) < data->BufTextLen)
    data->DeleteChars(static_cast<int>(cut.size()), data->BufTextLen - static_cast<int>(cut.size()));
  return 0;
}

template <class T>
T* Enabled(GameObject* go) {
  for (auto& c : go->components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) return t;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ event system

bool EventSystem::IsPointerOverUI() {
  return IsPointerOverUI(InputDevice::IsMobile() ? 0 : kMousePointerId);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  Scene* scene = Scene::Current();
  UiSystem* ui = scene ? scene->FindService<UiSystem>() : nullptr;
  return ui && ui->IsPointerOverUI(pointerId);
}

// ------------------------------------------------------------------ set-up

UiSystem::UiSystem(Scene& scene) : scene_(scene), renderer_(&scene.Service<Renderer>()) {
  // Asking for the renderer first makes it draw the cameras before the UI draws on top.
}

UiSystem::~UiSystem() {
  if (!ctx_) return;
  ContextScope scope(ctx_);
  if (frameOpen_) ImGui::EndFrame();
  if (fontTexture_) Renderer::DestroyTexture(fontTexture_);
  ImGui::DestroyContext(ctx_);
}

bool UiSystem::EnsureImGui() {
  if (!ctx_) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (Renderer::SupportsVertexOffset()) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.BackendRendererName = "ragyard";
    for (int i = 0; i < static_cast<int>(std::size(kKeys)); ++i) io.KeyMap[kKeys[i].key] = i;
    if (Renderer::drawing()) {
      io.GetClipboardTextFn = ClipboardGet;
      io.SetClipboardTextFn = ClipboardSet;
    }
    ImGuiStyle& st = ImGui::GetStyle();
    st.WindowPadding = {0, 0};
    st.WindowBorderSize = 0;
    st.FrameBorderSize = 0;
    st.Colors[ImGuiCol_FrameBg] = st.Colors[ImGuiCol_FrameBgHovered] = st.Colors[ImGuiCol_FrameBgActive] = {0, 0, 0, 0};
    const Color a = UiStyle::Current().accent;
    st.Colors[ImGuiCol_TextSelectedBg] = {a.r, a.g, a.b, 0.45f};
    st.Colors[ImGuiCol_Text] = {1, 1, 1, 1};

    static const ImWchar kRanges[] = {0x0020, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};
    // Text the players write (suggestion box ideas) may be in any script DejaVu covers: the
    // sizes that body text uses also get Greek, Cyrillic, Armenian, Hebrew, Georgian, the
    // other Latin letters and common symbols. The largest size keeps the short list so the
    // atlas stays small.
    static const ImWchar kWideRanges[] = {0x0020, 0x058F,  // Latin, IPA, Greek, Cyrillic, Armenian
                                          0x0590, 0x05FF,  // Hebrew
                                          0x10A0, 0x10FF,  // Georgian
                                          0x1E00, 0x1FFF,  // Latin and Greek extended
                                          0x2010, 0x20CF,  // punctuation, currency
                                          0x2190, 0x21FF,  // arrows
                                          0x25A0, 0x25FF,  // geometric shapes
                                          0};
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    std::error_code ec;
    bool haveFiles = std::filesystem::exists(kFontRegular, ec) && std::filesystem::exists(kFontBold, ec);
    for (float size : kFontSizes) {
      const ImWchar* ranges = size <= 32 ? kWideRanges : kRanges;
      ImFont* r = haveFiles ? io.Fonts->AddFontFromFileTTF(kFontRegular, size, &cfg, ranges) : nullptr;
      ImFont* b = haveFiles ? io.Fonts->AddFontFromFileTTF(kFontBold, size, &cfg, ranges) : nullptr;
      if (!r || !b) {
        Log::Warning("The DejaVu fonts are missing; the UI falls back to ImGui's built-in font");
        io.Fonts->Clear();
        fonts_ = {};
        ImFontConfig fallback;
        fallback.SizePixels = 13;
        fonts_.sizes = {13};
        fonts_.regular = {io.Fonts->AddFontDefault(&fallback)};
        fonts_.bold = fonts_.regular;
        break;
      }
      fonts_.sizes.push_back(size);
      fonts_.regular.push_back(r);
      fonts_.bold.push_back(b);
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::SetCurrentContext(previous);
  }
  if (!fontTexture_ && Renderer::drawing()) {
    ContextScope scope(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    fontTexture_ = Renderer::CreateTextureRGBA(pixels, w, h);
    io.Fonts->SetTexID(fontTexture_);
  }
  return true;
}

void UiSystem::BeginImGuiFrame() {
  ImGuiIO& io = ImGui::GetIO();
  if (frameOpen_) ImGui::EndFrame();
  io.DisplaySize = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  io.DisplayFramebufferScale = {1, 1};
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  Vec2 mouse = InputDevice::MousePosition();
  bool held = InputDevice::GetMouseButton(0);
  if (InputDevice::IsMobile()) {
    Touch t = InputDevice::GetTouch(0);
    if (InputDevice::TouchCount() > 0) mouse = t.position;
    held = InputDevice::TouchCount() > 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
  }
  io.MousePos = {mouse.x, mouse.y};
  io.MouseDown[0] = held;
  for (int i = 0; i < static_cast<int>(std::size(kKeys)); ++i) io.KeysDown[i] = InputDevice::GetKey(kKeys[i].name);
  io.KeyCtrl = AnyKey({"Left Ctrl", "Right Ctrl"});
  io.KeyShift = AnyKey({"Left Shift", "Right Shift"});
  io.KeyAlt = AnyKey({"Left Alt", "Right Alt"});
  io.KeySuper = AnyKey({"Left GUI", "Right GUI"});
  if (focused_) io.AddInputCharactersUTF8(InputDevice::TypedText().c_str());
  ImGui::NewFrame();
  frameOpen_ = true;
}

void UiSystem::Cleared() {
  elements_.clear();
  laidOut_.clear();
  over_.clear();
  pointers_.clear();
  hovered_ = nullptr;
  focused_ = nullptr;
  editActive_ = false;
}

// ------------------------------------------------------------------ layout

void UiSystem::Layout() {
  for (auto& r : laidOut_)
    if (RectTransform* rt = r.get()) rt->laidOut_ = false;
  laidOut_.clear();
  elements_.clear();
  // The scene's root canvases; ties in order go by their place in the hierarchy.
  struct Root {
    Canvas* canvas;
    std::vector<int> place;  // sibling indices from the top
  };
  std::vector<Root> canvases;
  for (Canvas* c : Canvas::Live()) {
    if (&c->gameObject()->scene() != &scene_ || !c->isActiveAndEnabled()) continue;
    Transform* parent = c->transform()->parent();
    if (parent && parent->gameObject()->GetComponentInParent<Canvas>()) continue;  // drawn with its root
    Root r{c, {}};
    for (const Transform* t = c->transform(); t; t = t->parent()) r.place.push_back(t->GetSiblingIndex());
    std::reverse(r.place.begin(), r.place.end());
    canvases.push_back(std::move(r));
  }
  std::sort(canvases.begin(), canvases.end(), [](const Root& a, const Root& b) {
    bool aw = a.canvas->renderMode == CanvasRenderMode::WorldSpace;
    bool bw = b.canvas->renderMode == CanvasRenderMode::WorldSpace;
    if (aw != bw) return aw;  // world-space canvases under the screen-space ones
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.place < b.place;
  });
  for (const Root& r : canvases) LayoutCanvas(r.canvas);
}

void UiSystem::LayoutCanvas(Canvas* canvas) {
  RectTransform* rt = canvas->GetComponent<RectTransform>();
  UiRect screen{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  UiRect rect = screen;
  float scale = 1;
  if (canvas->renderMode == CanvasRenderMode::ScreenSpace) {
    scale = canvas->scaleFactor();
    if (scale <= 0) return;
    if (rt) {
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0, 0};
      rt->anchoredPosition = {0, 0};
      rt->sizeDelta = {screen.w / scale, screen.h / scale};
    }
  } else {
    // The canvas rectangle in the world, seen through the main camera.
    OrthoCamera* cam = OrthoCamera::Main();
    if (!cam || !rt || rt->sizeDelta.x <= 0 || rt->sizeDelta.y <= 0) return;
    Vec3 pos = canvas->transform()->position();
    Vec3 k = canvas->transform()->lossyScale();
    Vec2 size{rt->sizeDelta.x * std::fabs(k.x), rt->sizeDelta.y * std::fabs(k.y)};
    Vec2 min{pos.x - size.x * rt->pivot.x, pos.y - size.y * rt->pivot.y};
    Vec3 topLeft = cam->WorldToScreenPoint({min.x, min.y + size.y, pos.z});
    Vec3 bottomRight = cam->WorldToScreenPoint({min.x + size.x, min.y, pos.z});
    rect = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    if (rect.h <= 0) return;
    scale = rect.h / rt->sizeDelta.y;
    canvas->worldScale_ = scale;
  }
  FitContent(canvas->gameObject());
  Place(canvas->gameObject(), rect, scale, screen, canvas, true);
}

void UiSystem::FitContent(GameObject* go) {
  for (Transform* ch : go->transform()->children())
    if (ch->gameObject()->activeSelf()) FitContent(ch->gameObject());
  if (LayoutGroup* g = Enabled<LayoutGroup>(go); g && g->fitContent) g->FitToContent();
}

void UiSystem::Place(GameObject* go, const UiRect& parentRect, float scale, const UiRect& clip, Canvas* canvas,
                     bool root) {
  RectTransform* rt = go->GetComponent<RectTransform>();
  UiRect rect = parentRect;
  if (rt) {
    if (!root && rt->scaleFactor > 0 && rt->scaleFactor != 1) scale *= rt->scaleFactor;
    if (!root) rect = rt->ComputeRect(parentRect, scale);
    rt->screenRect_ = rect;
    rt->scale_ = scale;
    rt->canvas_ = canvas;
    rt->laidOut_ = true;
    laidOut_.emplace_back(rt);
    elements_.push_back({Ref<RectTransform>(rt), rect, clip});
    if (!root && canvas->renderMode == CanvasRenderMode::WorldSpace) {
      // The Transform follows the pivot, so world code can read where the element is.
      if (OrthoCamera* cam = OrthoCamera::Main()) {
        Vec3 w = cam->ScreenToWorldPoint({rect.x + rect.w * rt->pivot.x, rect.bottom() - rect.h * rt->pivot.y, 0});
        Vec3 now = go->transform()->position();
        if (std::fabs(now.x - w.x) > 1e-5f || std::fabs(now.y - w.y) > 1e-5f)
          go->transform()->SetPosition({w.x, w.y, now.z});
      }
    }
  }
  if (LayoutGroup* g = Enabled<LayoutGroup>(go)) g->Arrange(rect, scale);
  UiRect childClip = clip;
  if (ScrollRect* view = Enabled<ScrollRect>(go)) {
    childClip = clip.Intersect(rect);
    ApplyScroll(view, rect, scale);
  }
  const auto& children = go->transform()->children();
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject* ch = children[i]->gameObject();
    if (ch->activeSelf()) Place(ch, rect, scale, childClip, canvas, false);
  }
}

void UiSystem::ApplyScroll(ScrollRect* view, const UiRect& viewRect, float scale) {
  RectTransform* content = view->content.get();
  if (!content || content->transform()->parent() != view->transform() || !content->gameObject()->activeSelf() ||
      scale <= 0) {
    view->pending_ = -1;
    return;
  }
  UiRect r = content->ComputeRect(viewRect, scale);
  float hidden = std::max(0.0f, r.h - viewRect.h);
  float offset = viewRect.y - r.y;  // how far the content's top sits above the view's top
  float target = view->pending_ >= 0 ? (1 - view->pending_) * hidden : std::clamp(offset, 0.0f, hidden);
  content->anchoredPosition.y += (target - offset) / scale;
  view->normalized_ = hidden > 0 ? 1 - target / hidden : 1;
  view->pending_ = -1;
}

// ------------------------------------------------------------------ hit testing

GameObject* UiSystem::Raycast(Vec2 p) const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    RectTransform* rt = it->rect.get();
    if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
    if (!it->screen.Intersect(it->clip).Contains(p)) continue;
    for (auto& c : rt->gameObject()->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled())
        return rt->gameObject();
  }
  return nullptr;
}

bool UiSystem::IsPointerOverUI(int pointerId) const {
  auto it = over_.find(pointerId < 0 ? EventSystem::kMousePointerId : pointerId);
  return it != over_.end() && it->second;
}

GameObject* UiSystem::EventTarget(GameObject* hit) {
  for (GameObject* g = hit; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    for (auto& c : g->components()) {
      if (!c->isActiveAndEnabled()) continue;
      if (dynamic_cast<PointerHandler*>(c.get()) || dynamic_cast<Selectable*>(c.get()) ||
          dynamic_cast<ScrollRect*>(c.get()))
        return g;
    }
    if (g->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

// ------------------------------------------------------------------ pointer events

namespace {

enum class Phase { Down, Up, Click };

void Send(GameObject* target, Phase phase, const PointerEvent& e) {
  std::vector<Ref<Component>> comps;
  for (auto& c : target->components()) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c)) {
      if (phase == Phase::Down) h->OnPointerDown(e);
      else if (phase == Phase::Up) h->OnPointerUp(e);
      else h->OnPointerClick(e);
    }
    if (!r || !c->isActiveAndEnabled() || phase != Phase::Click) continue;
    if (auto* b = dynamic_cast<Button*>(c)) b->Press();
    else if (auto* t = dynamic_cast<Toggle*>(c)) t->OnClicked();
  }
}

}  // namespace

UiSystem::Pointer& UiSystem::PointerFor(int key) {
  for (Pointer& p : pointers_)
    if (p.key == key) return p;
  pointers_.push_back({});
  pointers_.back().key = key;
  return pointers_.back();
}

void UiSystem::ProcessInput() {
  Layout();
  over_.clear();
  Vec2 mouse = InputDevice::MousePosition();
  GameObject* mouseHit = Raycast(mouse);
  over_[EventSystem::kMousePointerId] = mouseHit != nullptr;
  const std::vector<Touch>& touches = InputDevice::Touches();
  for (size_t i = 0; i < touches.size(); ++i) over_[static_cast<int>(i)] = Raycast(touches[i].position) != nullptr;

  if (!InputDevice::IsMobile()) {
    UpdateHover(mouseHit);
    PointerFrame f{EventSystem::kMousePointerId, mouse, InputDevice::GetMouseButtonDown(0),
                   InputDevice::GetMouseButton(0), InputDevice::GetMouseButtonUp(0), false};
    HandlePointer(PointerFor(-1), f);
    float wheel = InputDevice::MouseScrollDelta();
    if (wheel != 0 && mouseHit) {
      ScrollRect* view = mouseHit->GetComponentInParent<ScrollRect>();
      if (view && view->isActiveAndEnabled()) {
        view->ScrollBy(-wheel * UiStyle::Current().wheelStep * view->scrollSensitivity);
        scrolled_ = true;
      }
    }
  } else {
    UpdateHover(nullptr);
    for (size_t i = 0; i < touches.size(); ++i) {
      const Touch& t = touches[i];
      bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
      PointerFrame f{static_cast<int>(i), t.position, t.phase == TouchPhase::Began, !ended && t.phase != TouchPhase::Began,
                     ended, t.phase == TouchPhase::Cancelled};
      HandlePointer(PointerFor(t.fingerId), f);
    }
  }
  // A pointer whose finger went away unseen (no frame with its end) lets go without a click.
  std::erase_if(pointers_, [&](Pointer& p) {
    bool present = p.key < 0 ? !InputDevice::IsMobile() : InputDevice::State().FindTouch(p.key) != nullptr;
    if (present && p.active) return false;
    if (p.active) Release(p, nullptr, nullptr);
    return !present;
  });
  // Scrolled content is placed (and clamped) now, so this frame's Update sees it.
  if (scrolled_) Layout();
  scrolled_ = false;
  RunTextEditing();
}

void UiSystem::UpdateHover(GameObject* hit) {
  GameObject* target = hit ? EventTarget(hit) : nullptr;
  Selectable* now = target ? Enabled<Selectable>(target) : nullptr;
  if (hovered_.get() == now) return;
  if (Selectable* old = hovered_.get()) old->hovered_ = false;
  hovered_ = now;
  if (now) now->hovered_ = true;
}

void UiSystem::HandlePointer(Pointer& p, const PointerFrame& f) {
  GameObject* hit = Raycast(f.pos);
  if (f.down) {
    if (p.active) Release(p, nullptr, nullptr);
    p.active = true;
    p.downPos = p.lastPos = f.pos;
    p.clickEligible = true;
    p.scrolling = false;
    GameObject* target = hit ? EventTarget(hit) : nullptr;
    p.press = target;
    ScrollRect* view = hit ? hit->GetComponentInParent<ScrollRect>() : nullptr;
    p.scroll = view && view->isActiveAndEnabled() ? view : nullptr;
    InputField* field = target ? Enabled<InputField>(target) : nullptr;
    if (field && !field->interactable) field = nullptr;
    if (focused_ && focused_.get() != field) EndEdit();
    if (target) {
      Send(target, Phase::Down, {f.pos, f.pointerId, 0, target});
      if (target->activeInHierarchy()) {
        for (auto& c : target->components())
          if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) {
            s->pressed_ = true;
            p.pressed.emplace_back(s);
          }
        Slider* slider = Enabled<Slider>(target);
        if (slider && slider->interactable) {
          p.slider = slider;
          if (auto* rt = slider->GetComponent<RectTransform>()) slider->SetValue(slider->ValueAt(f.pos, rt->screenRect()));
        }
        if (field) Focus(field);
      }
    }
  } else if (p.active && f.held) {
    if (Slider* slider = p.slider.get()) {
      if (auto* rt = slider->GetComponent<RectTransform>(); rt && slider->isActiveAndEnabled() && slider->interactable)
        slider->SetValue(slider->ValueAt(f.pos, rt->screenRect()));
    } else if (ScrollRect* view = p.scroll.get()) {
      RectTransform* rt = view->GetComponent<RectTransform>();
      if (!p.scrolling && Vec2::Distance(f.pos, p.downPos) > UiStyle::Current().dragThreshold) {
        // The press turns into a scroll: the control under it lets go without a click.
        p.scrolling = true;
        p.clickEligible = false;
        p.lastPos = p.downPos;
        for (auto& s : p.pressed)
          if (s) s->pressed_ = false;
      }
      if (p.scrolling && rt && rt->scale() > 0 && view->isActiveAndEnabled()) {
        view->ScrollBy(-(f.pos.y - p.lastPos.y) / rt->scale());
        scrolled_ = true;
      }
    }
    p.lastPos = f.pos;
  }
  if (f.up && p.active) Release(p, &f, hit);
}

void UiSystem::Release(Pointer& p, const PointerFrame* f, GameObject* hit) {
  GameObject* target = p.press.get();
  for (auto& s : p.pressed)
    if (s) s->pressed_ = false;
  bool click = f && p.clickEligible && !f->cancelled;
  Vec2 at = f ? f->pos : p.lastPos;
  int key = p.key;
  p = {};
  p.key = key;
  if (!target || !target->activeInHierarchy()) return;
  PointerEvent e{at, f ? f->pointerId : -1, 0, target};
  Send(target, Phase::Up, e);
  if (click && target->activeInHierarchy() && hit && EventTarget(hit) == target) Send(target, Phase::Click, e);
}

// ------------------------------------------------------------------ text editing

InputField* UiSystem::focusedField() const { return focused_.get(); }

void UiSystem::Focus(InputField* field) {
  if (focused_.get() == field) return;
  if (focused_) EndEdit();
  focused_ = field;
  editActive_ = false;
  if (field) field->focused_ = true;
}

void UiSystem::EndEdit() {
  InputField* f = focused_.get();
  focused_ = nullptr;
  editActive_ = false;
  if (!f) return;
  f->focused_ = false;
  f->onEndEdit.Invoke(f->text());
}

void UiSystem::RunTextEditing() {
  InputField* f = focused_.get();
  if (!f) return;
  RectTransform* rt = f->GetComponent<RectTransform>();
  if (!f->isActiveAndEnabled() || !f->interactable || !rt || !rt->laidOut()) {
    EndEdit();
    return;
  }
  if (!EnsureImGui()) return;
  ContextScope scope(ctx_);
  BeginImGuiFrame();
  const UiStyle& s = UiStyle::Current();
  UiRect r = rt->screenRect();
  float pad = s.fieldPadding * rt->scale();
  float px = std::max(1.0f, f->fontSize * rt->scale());
  ImFont* font = fonts_.Pick(px, false);
  ImGui::SetNextWindowPos({r.x + pad, r.y});
  ImGui::SetNextWindowSize({std::max(1.0f, r.w - 2 * pad), std::max(1.0f, r.h)});
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, std::max(0.0f, (r.h - px) * 0.5f)});
  ImGui::Begin("##ragyard_text_field", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav);
  if (font) {
    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(px / font->FontSize);
  }
  ImGui::SetNextItemWidth(-FLT_MIN);
  if (!editActive_) ImGui::SetKeyboardFocusHere();
  std::string buffer = f->text();
  int limit = f->characterLimit;
  bool changed = ImGui::InputText("##text", &buffer, ImGuiInputTextFlags_CallbackEdit, LimitText, &limit);
  bool active = ImGui::IsItemActive();
  if (font) ImGui::PopFont();
  ImGui::End();
  ImGui::PopStyleVar();
  bool finished = editActive_ && !active;  // ImGui let go: Enter, Escape or a press elsewhere
  editActive_ = editActive_ || active;
  if (changed) f->SetText(buffer);
  if (finished || InputDevice::GetKeyDown("Return") || InputDevice::GetKeyDown("Keypad Enter")) {
    if (focused_.get() == f) EndEdit();
  }
}

// ------------------------------------------------------------------ drawing

void UiSystem::Render() {
  if (!Renderer::drawing()) {
    if (frameOpen_) {
      ContextScope scope(ctx_);
      ImGui::EndFrame();
      frameOpen_ = false;
    }
    return;
  }
  Layout();
  if (!EnsureImGui()) return;
  ContextScope scope(ctx_);
  if (!frameOpen_) BeginImGuiFrame();
  DrawElements();
  ImGui::Render();
  frameOpen_ = false;
  renderer_->DrawImGui(ImGui::GetDrawData());
}

void UiSystem::DrawElements() {
  UiPainter painter(ImGui::GetBackgroundDrawList(), fonts_, UiStyle::Current());
  for (const Element& e : elements_) {
    RectTransform* rt = e.rect.get();
    if (!rt || !rt->gameObject()->activeInHierarchy() || e.clip.empty()) continue;
    painter.scale = rt->scale();
    painter.alpha = 1;
    painter.PushClip(e.clip);
    for (auto& c : rt->gameObject()->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) g->Draw(painter, e.screen);
    painter.PopClip();
  }
}

}  // namespace ry
