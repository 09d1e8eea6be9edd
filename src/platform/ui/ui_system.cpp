/*
 * Turns a scene's canvases into a flat list of screen rectangles in drawing order, and hit-tests,
 * feeds and draws the UI from that list. ProcessInput rebuilds the list, finds what lies under the
 * pointers, sends press, release and click events, and runs text editing last, so a field focused
 * by this frame's press already gets this frame's typing. Render rebuilds the list again and
 * paints it through a private Dear ImGui context. Handlers can destroy or disable objects at any
 * moment, so state kept between steps sits in Ref handles that are tested before use. Platform
 * text input follows the focused field.
 */
#include "platform/ui/ui_system.h"

#include <SDL.h>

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
  // A null context leaves the current one in place, and the destructor then just sets it again.
  explicit ContextScope(ImGuiContext* ctx) : previous_(ImGui::GetCurrentContext()) {
    if (ctx) ImGui::SetCurrentContext(ctx);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }

 private:
  ImGuiContext* previous_;
};

// Held now, or pressed this frame (a modifier pressed and let go within one frame, as
// scripted key combinations are, still applies to the keys pressed with it).
bool AnyKey(std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (InputDevice::GetKey(n) || InputDevice::GetKeyDown(n)) return true;
  return false;
}

// Every character the fonts lack is drawn as kMissingGlyph: an outlined box the size of
// a capital letter, painted into the atlas (Dear ImGui's 16-bit build can hold no glyph
// past U+FFFF, and the atlas holds only the scripts DejaVu covers).
void AddPlaceholderBox(ImFontAtlas* atlas, ImFont* font, float size, std::vector<int>* rects) {
  // DejaVu Sans at `size` pixels: ascent 0.8, capital height about 0.63.
  int w = std::max(5, static_cast<int>(std::lround(size * 0.5f)) + 2);
  // The 2 extra pixels leave a clear border on both sides. At size 32 the box is 18 by 22:
  // lround(16) + 2 and lround(20.48) + 2.
  int h = std::max(6, static_cast<int>(std::lround(size * 0.64f)) + 2);
  float advance = std::round(size * 0.62f);
  // Centres the box in its advance and rests it on the baseline. At size 32 the advance is 20, so
  // x is (20 - 18) / 2 = 1, and y is 26 - 22 = 4.
  ImVec2 offset{std::round((advance - static_cast<float>(w)) * 0.5f), std::round(size * 0.8f) - static_cast<float>(h)};
  rects->push_back(atlas->AddCustomRectFontGlyph(font, kMissingGlyph, w, h, advance, offset));
}

// Must run after the atlas is built, when the rectangles have positions, and before the first
// RGBA32 conversion, which copies these alpha pixels and is then kept by Dear ImGui.
void PaintPlaceholderBoxes(ImFontAtlas* atlas, const std::vector<int>& rects) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
  if (!pixels) return;
  for (int id : rects) {
    const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(id);
    // A rectangle that did not fit has no valid position, and writing to it would hit other
    // glyphs.
    if (!r || !r->IsPacked()) continue;
    // The outline keeps a clear pixel around it, so that drawn smaller (a 32-pixel font
    // at 20 pixels) all four sides blend alike, and is thick enough to stay visible then.
    int line = std::max(1, r->Height / 7);
    for (int y = 0; y < r->Height; ++y)
      for (int x = 0; x < r->Width; ++x) {
        // Distance to the nearest edge. In an 18 by 22 box the line is 22 / 7 = 3 thick, so
        // distances 1 to 3 are filled, while 0 (the border) and 4 and up (the inside) stay clear.
        int in = std::min({x, y, r->Width - 1 - x, r->Height - 1 - y});  // 0 on the rect's border
        pixels[(r->Y + y) * width + r->X + x] = in >= 1 && in <= line ? 0xFF : 0x00;
      }
  }
}

// Finds the first component of type T that is active and enabled, passing over disabled ones. The
// dynamic_cast also matches classes derived from T.
template <class T>
T* Enabled(GameObject* go) {
  for (auto& c : go->components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && c->isActiveAndEnabled()) return t;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ event system

bool EventSystem::IsPointerOverUI() {
  // On mobile the pointer asked about is the first touch in the list, not a finger id.
  return IsPointerOverUI(InputDevice::IsMobile() ? 0 : kMousePointerId);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  // Without a current scene or a UI service in it, the answer is false; asking does not create the
  // service.
  Scene* scene = Scene::Current();
  UiSystem* ui = scene ? scene->FindService<UiSystem>() : nullptr;
  return ui && ui->IsPointerOverUI(pointerId);
}

// ------------------------------------------------------------------ set-up

UiSystem::UiSystem(Scene& scene) : scene_(scene), renderer_(&scene.Service<Renderer>()) {
  // Asking for the renderer first makes it draw the cameras before the UI draws on top.
  // SDL starts with text input on; it runs only while a field is focused.
  textInputOn_ = true;
  // The flag set just above lets this call reach SDL_StopTextInput; were it false, SDL's text
  // input would stay on.
  SetPlatformTextInput(nullptr);
}

// The open frame is closed and the texture freed while the context still exists. Without a context
// there is neither, so the early return skips nothing.
UiSystem::~UiSystem() {
  SetPlatformTextInput(nullptr);
  if (!ctx_) return;
  ContextScope scope(ctx_);
  if (frameOpen_) ImGui::EndFrame();
  if (fontTexture_) Renderer::DestroyTexture(fontTexture_);
  ImGui::DestroyContext(ctx_);
}

// Works in two stages. The context and font atlas are made once and need no graphics, so text can
// be measured headless; the texture waits for a call made while the renderer is drawing.
bool UiSystem::EnsureImGui() {
  if (!ctx_) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ctx_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep Dear ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Lets a draw list pass 65,536 vertices with 16-bit indices, which works only if the renderer
    // honours each command's vertex offset.
    if (Renderer::SupportsVertexOffset()) io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.BackendRendererName = "ragyard";
    ImGuiStyle& st = ImGui::GetStyle();
    st.WindowPadding = {0, 0};
    st.WindowBorderSize = 0;
    st.FrameBorderSize = 0;
    st.Colors[ImGuiCol_FrameBg] = st.Colors[ImGuiCol_FrameBgHovered] = st.Colors[ImGuiCol_FrameBgActive] = {0, 0, 0, 0};
    // Read once, when the context is created; a later change of the style's accent does not reach
    // the selection colour.
    const Color a = UiStyle::Current().accent;
    st.Colors[ImGuiCol_TextSelectedBg] = {a.r, a.g, a.b, 0.45f};
    st.Colors[ImGuiCol_Text] = {1, 1, 1, 1};

    // Pairs of first and last character, ended by a zero. Dear ImGui keeps the pointer instead of
    // copying the list, so the arrays are static.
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
                                          0x2600, 0x27BF,  // symbols and dingbats (the older emoji)
                                          0};
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    std::vector<int> boxes;
    std::error_code ec;
    // Dear ImGui asserts on a font file it cannot open, so both files are looked for first. The
    // error_code overload reports a failed lookup as false instead of throwing.
    bool haveFiles = std::filesystem::exists(kFontRegular, ec) && std::filesystem::exists(kFontBold, ec);
    for (float size : kFontSizes) {
      const ImWchar* ranges = size <= 32 ? kWideRanges : kRanges;
      ImFont* r = haveFiles ? io.Fonts->AddFontFromFileTTF(kFontRegular, size, &cfg, ranges) : nullptr;
      ImFont* b = haveFiles ? io.Fonts->AddFontFromFileTTF(kFontBold, size, &cfg, ranges) : nullptr;
      // One failed font drops the sizes loaded so far too: Clear frees their ImFont objects, so
      // the old pointers must go, and the box ids refer to rectangles that no longer exist.
      // Regular and bold then share a single 13-pixel font.
      if (!r || !b) {
        Log::Warning("The DejaVu fonts are missing; the UI falls back to ImGui's built-in font");
        io.Fonts->Clear();
        fonts_ = {};
        ImFontConfig fallback;
        fallback.SizePixels = 13;
        fonts_.sizes = {13};
        fonts_.regular = {io.Fonts->AddFontDefault(&fallback)};
        fonts_.bold = fonts_.regular;
        boxes.clear();
        break;
      }
      // Custom glyphs have to be registered before Build, which packs them together with the
      // font's own.
      AddPlaceholderBox(io.Fonts, r, size, &boxes);
      AddPlaceholderBox(io.Fonts, b, size, &boxes);
      fonts_.sizes.push_back(size);
      fonts_.regular.push_back(r);
      fonts_.bold.push_back(b);
    }
    io.Fonts->Build();
    PaintPlaceholderBoxes(io.Fonts, boxes);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Makes the RGBA copy now, with the boxes painted in; the upload below gets the same copy
    // back.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // The previous context may be null, so drawing code has to make ctx_ current again through
    // ContextScope.
    ImGui::SetCurrentContext(previous);
  }
  // An earlier call may have built the atlas with no graphics at hand, so this test stands apart
  // from the one above and is repeated until a texture exists.
  if (!fontTexture_ && Renderer::drawing()) {
    ContextScope scope(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    fontTexture_ = Renderer::CreateTextureRGBA(pixels, w, h);
    // Draw commands that use the atlas carry this id, so it has to be set before the frame begins.
    io.Fonts->SetTexID(fontTexture_);
  }
  return true;
}

// Expects ctx_ to be current already. Dear ImGui gets the pointer state here, but the UI's own
// events do not come from it; HandlePointer sends those.
void UiSystem::BeginImGuiFrame() {
  ImGuiIO& io = ImGui::GetIO();
  // Dear ImGui asserts if NewFrame is called while a frame is still open.
  if (frameOpen_) ImGui::EndFrame();
  io.DisplaySize = {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
  io.DisplayFramebufferScale = {1, 1};
  // Dear ImGui requires a time step above zero after its first frame, so a zero-length frame
  // counts as 0.1 ms.
  io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1e-4f);
  Vec2 mouse = InputDevice::MousePosition();
  bool held = InputDevice::GetMouseButton(0);
  // The first touch plays the mouse. With no touch the mouse position stands and the button counts
  // as released.
  if (InputDevice::IsMobile()) {
    Touch t = InputDevice::GetTouch(0);
    if (InputDevice::TouchCount() > 0) mouse = t.position;
    held = InputDevice::TouchCount() > 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
  }
  io.MousePos = {mouse.x, mouse.y};
  io.MouseDown[0] = held;
  ImGui::NewFrame();
  frameOpen_ = true;
}

// Forgets the scene's elements, pointers and focus without raising events: no pointer up is sent
// and onEndEdit is not invoked. The Dear ImGui context and fonts stay for the next content.
void UiSystem::Cleared() {
  elements_.clear();
  laidOut_.clear();
  over_.clear();
  pointers_.clear();
  hovered_ = nullptr;
  focused_ = nullptr;
  keyHeld_.clear();
  SetPlatformTextInput(nullptr);
}

// ------------------------------------------------------------------ layout

void UiSystem::Layout() {
  // Flags from the last pass are lowered first, so an element this pass does not reach reads as
  // not laid out. RunTextEditing relies on that to end the editing of a field that has left the
  // screen. Destroyed elements give a null Ref and are skipped.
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
    // Collected from the canvas upwards, then reversed, so the vectors compare from the top of the
    // hierarchy: {0, 2} comes before {1}, and a parent {1} before its child {1, 0}.
    for (const Transform* t = c->transform(); t; t = t->parent()) r.place.push_back(t->GetSiblingIndex());
    std::reverse(r.place.begin(), r.place.end());
    canvases.push_back(std::move(r));
  }
  // This order decides both what is painted on top and what Raycast finds first, since both read
  // the list built from it.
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
      // The root rectangle of a screen canvas is overwritten at every layout. Its size is in
      // canvas units: a screen 1920 pixels wide at scale 2 gives 960.
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0, 0};
      rt->anchoredPosition = {0, 0};
      rt->sizeDelta = {screen.w / scale, screen.h / scale};
    }
  } else {
    // The canvas rectangle in the world, seen through the main camera.
    OrthoCamera* cam = OrthoCamera::Main();
    // Returning here adds no elements, so the canvas is neither drawn nor hit this pass.
    if (!cam || !rt || rt->sizeDelta.x <= 0 || rt->sizeDelta.y <= 0) return;
    Vec3 pos = canvas->transform()->position();
    Vec3 k = canvas->transform()->lossyScale();
    // A mirrored canvas has a negative scale; the absolute value keeps its size positive.
    Vec2 size{rt->sizeDelta.x * std::fabs(k.x), rt->sizeDelta.y * std::fabs(k.y)};
    Vec2 min{pos.x - size.x * rt->pivot.x, pos.y - size.y * rt->pivot.y};
    // World y grows upwards and screen y downwards, so the top left corner takes the larger world
    // y.
    Vec3 topLeft = cam->WorldToScreenPoint({min.x, min.y + size.y, pos.z});
    Vec3 bottomRight = cam->WorldToScreenPoint({min.x + size.x, min.y, pos.z});
    rect = {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
    if (rect.h <= 0) return;
    // Pixels per canvas unit, taken from the height: a canvas 100 units high that covers 200
    // pixels has scale 2.
    scale = rect.h / rt->sizeDelta.y;
    canvas->worldScale_ = scale;
  }
  // Sizes settle from the leaves up before Place works from the root down, since Place computes a
  // parent's rectangle before those of its children.
  FitContent(canvas->gameObject());
  Place(canvas->gameObject(), rect, scale, screen, canvas, true);
}

// Visits children before their parent, so a group that fits its content does so after the groups
// inside it have settled. Inactive children are left out, as in Place.
void UiSystem::FitContent(GameObject* go) {
  for (Transform* ch : go->transform()->children())
    if (ch->gameObject()->activeSelf()) FitContent(ch->gameObject());
  if (LayoutGroup* g = Enabled<LayoutGroup>(go); g && g->fitContent) g->FitToContent();
}

// Records an object before its children, which makes elements_ the drawing order: children lie
// over parents and later siblings over earlier ones. An object without a RectTransform adds no
// element and hands its parent's rectangle on.
void UiSystem::Place(GameObject* go, const UiRect& parentRect, float scale, const UiRect& clip, Canvas* canvas,
                     bool root) {
  RectTransform* rt = go->GetComponent<RectTransform>();
  UiRect rect = parentRect;
  if (rt) {
    // Scales multiply down the tree: a factor of 1.5 under a parent at 2 gives 3. Zero and
    // negative factors are ignored. The root's scale comes ready from LayoutCanvas.
    if (!root && rt->scaleFactor > 0 && rt->scaleFactor != 1) scale *= rt->scaleFactor;
    if (!root) rect = rt->ComputeRect(parentRect, scale);
    rt->screenRect_ = rect;
    rt->scale_ = scale;
    rt->canvas_ = canvas;
    rt->laidOut_ = true;
    laidOut_.emplace_back(rt);
    // The clip stored is the one around the element, so a scroll view is not cut by its own
    // rectangle; its children are, through childClip.
    elements_.push_back({Ref<RectTransform>(rt), rect, clip});
    if (!root && canvas->renderMode == CanvasRenderMode::WorldSpace) {
      // The Transform follows the pivot, so world code can read where the element is.
      if (OrthoCamera* cam = OrthoCamera::Main()) {
        // The pivot is measured from the bottom while screen y runs down: with y 100, height 50
        // and pivot 0.5, the point is 150 - 25 = 125.
        Vec3 w = cam->ScreenToWorldPoint({rect.x + rect.w * rt->pivot.x, rect.bottom() - rect.h * rt->pivot.y, 0});
        Vec3 now = go->transform()->position();
        // Rounding in the camera conversions would otherwise move a resting element a little at
        // each layout. The depth is kept.
        if (std::fabs(now.x - w.x) > 1e-5f || std::fabs(now.y - w.y) > 1e-5f)
          go->transform()->SetPosition({w.x, w.y, now.z});
      }
    }
  }
  // Has to come before the loop over the children, which computes their rectangles.
  if (LayoutGroup* g = Enabled<LayoutGroup>(go)) g->Arrange(rect, scale);
  UiRect childClip = clip;
  if (ScrollRect* view = Enabled<ScrollRect>(go)) {
    childClip = clip.Intersect(rect);
    // Moves the content before it is placed below, so the scroll position shows in this same pass.
    ApplyScroll(view, rect, scale);
  }
  const auto& children = go->transform()->children();
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject* ch = children[i]->gameObject();
    if (ch->activeSelf()) Place(ch, rect, scale, childClip, canvas, false);
  }
}

// Keeps the content within the view by shifting its anchoredPosition, and derives the normalized
// position, 1 at the top and 0 at the bottom. A pending position of 0 or more wins over the
// current one and is used up here; -1 means none.
void UiSystem::ApplyScroll(ScrollRect* view, const UiRect& viewRect, float scale) {
  RectTransform* content = view->content.get();
  // Only a direct, active child can be scrolled, because its rectangle is computed against the
  // view's. Otherwise a pending position is dropped.
  if (!content || content->transform()->parent() != view->transform() || !content->gameObject()->activeSelf() ||
      scale <= 0) {
    view->pending_ = -1;
    return;
  }
  UiRect r = content->ComputeRect(viewRect, scale);
  float hidden = std::max(0.0f, r.h - viewRect.h);
  float offset = viewRect.y - r.y;  // how far the content's top sits above the view's top
  // With a view 100 high and content 300 high, 200 is hidden. A pending 1 gives 0, a pending 0
  // gives 200, and an offset of 250 is pulled back to 200, which at scale 2 moves the content by
  // -25 units.
  float target = view->pending_ >= 0 ? (1 - view->pending_) * hidden : std::clamp(offset, 0.0f, hidden);
  content->anchoredPosition.y += (target - offset) / scale;
  // Content that fits has nothing hidden and counts as being at the top.
  view->normalized_ = hidden > 0 ? 1 - target / hidden : 1;
  view->pending_ = -1;
}

// ------------------------------------------------------------------ hit testing

GameObject* UiSystem::Raycast(Vec2 p) const {
  // Walks backwards, since the last element is drawn on top.
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    RectTransform* rt = it->rect.get();
    // The list dates from the last layout; an event handler may have destroyed or switched off the
    // object since.
    if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
    if (!it->screen.Intersect(it->clip).Contains(p)) continue;
    for (auto& c : rt->gameObject()->components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled())
        return rt->gameObject();
  }
  return nullptr;
}

bool UiSystem::IsPointerOverUI(int pointerId) const {
  // Negative ids all mean the mouse. An id without a touch this frame is not in the map and gives
  // false.
  auto it = over_.find(pointerId < 0 ? EventSystem::kMousePointerId : pointerId);
  return it != over_.end() && it->second;
}

GameObject* UiSystem::EventTarget(GameObject* hit) {
  for (GameObject* g = hit; g; g = g->transform()->parent() ? g->transform()->parent()->gameObject() : nullptr) {
    for (auto& c : g->components()) {
      // A disabled control does not take the event, which passes on to what lies above it in the
      // tree. One that is enabled but not interactable still takes it.
      if (!c->isActiveAndEnabled()) continue;
      if (dynamic_cast<PointerHandler*>(c.get()) || dynamic_cast<Selectable*>(c.get()) ||
          dynamic_cast<ScrollRect*>(c.get()))
        return g;
    }
    // The canvas object's own components have been tested by now, so a canvas can take events
    // itself, but nothing beyond it is asked.
    if (g->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

// ------------------------------------------------------------------ pointer events

namespace {

enum class Phase { Down, Up, Click };

// Delivers one event to the target's enabled components. A click also works buttons and toggles
// here; sliders and text fields act on the press in HandlePointer.
void Send(GameObject* target, Phase phase, const PointerEvent& e) {
  // Handlers may add or destroy components, so the loop runs over a copy of the list, held in Refs
  // that turn null when a component dies.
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
    // Tested again because the handler just called may have destroyed or disabled this component.
    if (!r || !c->isActiveAndEnabled() || phase != Phase::Click) continue;
    if (auto* b = dynamic_cast<Button*>(c)) b->Press();
    else if (auto* t = dynamic_cast<Toggle*>(c)) t->OnClicked();
  }
}

}  // namespace

// Finds or adds the state of one pointer. Adding may move the others in memory, so do not keep the
// reference across another call.
UiSystem::Pointer& UiSystem::PointerFor(int key) {
  for (Pointer& p : pointers_)
    if (p.key == key) return p;
  pointers_.push_back({});
  pointers_.back().key = key;
  return pointers_.back();
}

void UiSystem::ProcessInput() {
  keyEndedEdit_ = false;
  Layout();
  over_.clear();
  Vec2 mouse = InputDevice::MousePosition();
  GameObject* mouseHit = Raycast(mouse);
  over_[EventSystem::kMousePointerId] = mouseHit != nullptr;
  const std::vector<Touch>& touches = InputDevice::Touches();
  // Keyed by place in the touch list, whereas the press state below is keyed by finger id, which
  // stays the same while other fingers come and go.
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
        // A positive wheel value scrolls the same way as dragging the content down.
        view->ScrollBy(-wheel * UiStyle::Current().wheelStep * view->scrollSensitivity);
        scrolled_ = true;
      }
    }
  } else {
    UpdateHover(nullptr);
    for (size_t i = 0; i < touches.size(); ++i) {
      const Touch& t = touches[i];
      bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
      // A touch is exactly one of down, held or up in a frame. A cancelled touch also counts as
      // up, so its press ends, but it cannot click.
      PointerFrame f{static_cast<int>(i), t.position, t.phase == TouchPhase::Began, !ended && t.phase != TouchPhase::Began,
                     ended, t.phase == TouchPhase::Cancelled};
      HandlePointer(PointerFor(t.fingerId), f);
    }
  }
  // A pointer whose finger went away unseen (no frame with its end) lets go without a click.
  std::erase_if(pointers_, [&](Pointer& p) {
    // The mouse is present except on mobile, a finger while the input state knows it. An entry
    // that is present but idle stays; one that is gone is released if still pressed and then
    // removed.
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
  // The flags are touched only when the hovered control changes. A destroyed one has turned its
  // Ref null.
  if (hovered_.get() == now) return;
  if (Selectable* old = hovered_.get()) old->hovered_ = false;
  hovered_ = now;
  if (now) now->hovered_ = true;
}

void UiSystem::HandlePointer(Pointer& p, const PointerFrame& f) {
  // Tested afresh for each pointer, so objects an earlier pointer's handlers switched off this
  // frame are passed over.
  GameObject* hit = Raycast(f.pos);
  if (f.down) {
    // A press that comes while the last one is still open means its end was missed; that press
    // ends without a click.
    if (p.active) Release(p, nullptr, nullptr);
    p.active = true;
    p.downPos = p.lastPos = f.pos;
    p.clickEligible = true;
    p.scrolling = false;
    GameObject* target = hit ? EventTarget(hit) : nullptr;
    p.press = target;
    // Looked up from the hit, not the target, so a press on a button inside a scroll view
    // remembers both and can still become a scroll.
    ScrollRect* view = hit ? hit->GetComponentInParent<ScrollRect>() : nullptr;
    p.scroll = view && view->isActiveAndEnabled() ? view : nullptr;
    InputField* field = target ? Enabled<InputField>(target) : nullptr;
    if (field && !field->interactable) field = nullptr;
    // A press anywhere but in the focused field ends its editing, before the target hears of the
    // press.
    if (focused_ && focused_.get() != field) EndEdit();
    if (target) {
      Send(target, Phase::Down, {f.pos, f.pointerId, 0, target});
      // The press handler may have switched the target off; it then gets no pressed look, slider
      // move or focus.
      if (target->activeInHierarchy()) {
        for (auto& c : target->components())
          if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) {
            s->pressed_ = true;
            p.pressed.emplace_back(s);
          }
        Slider* slider = Enabled<Slider>(target);
        if (slider && slider->interactable) {
          p.slider = slider;
          // The slider jumps to the pressed point at once, without waiting for a drag.
          if (auto* rt = slider->GetComponent<RectTransform>()) slider->SetValue(slider->ValueAt(f.pos, rt->screenRect()));
        }
        if (field) {
          Focus(field);
          p.field = field;
          PointerInField(field, f.pos, true);
        }
      }
    }
  } else if (p.active && f.held) {
    // The order gives the drag to one owner: the focused field, then the slider, then the scroll
    // view. Dragging a slider inside a scroll view therefore does not scroll it.
    if (InputField* field = p.field.get(); field && field == focused_.get()) {
      PointerInField(field, f.pos, false);
    } else if (Slider* slider = p.slider.get()) {
      if (auto* rt = slider->GetComponent<RectTransform>(); rt && slider->isActiveAndEnabled() && slider->interactable)
        slider->SetValue(slider->ValueAt(f.pos, rt->screenRect()));
    } else if (ScrollRect* view = p.scroll.get()) {
      RectTransform* rt = view->GetComponent<RectTransform>();
      if (!p.scrolling && Vec2::Distance(f.pos, p.downPos) > UiStyle::Current().dragThreshold) {
        // The press turns into a scroll: the control under it lets go without a click.
        p.scrolling = true;
        p.clickEligible = false;
        // Starts from the press, so the distance that crossed the threshold is scrolled too:
        // pressed at y 300 and now at 290, the view scrolls by 10 units at scale 1.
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
  // Not part of the branches above, so a press and release within one frame still gives down, up
  // and click.
  if (f.up && p.active) Release(p, &f, hit);
}

// Ends a press. A null frame means no release was seen: the target still gets its up event, at the
// last known position, but no click.
void UiSystem::Release(Pointer& p, const PointerFrame* f, GameObject* hit) {
  GameObject* target = p.press.get();
  for (auto& s : p.pressed)
    if (s) s->pressed_ = false;
  bool click = f && p.clickEligible && !f->cancelled;
  Vec2 at = f ? f->pos : p.lastPos;
  int key = p.key;
  // Reset before events go out, so handlers run with this press already over; the key is kept
  // because PointerFor searches by it.
  p = {};
  p.key = key;
  if (!target || !target->activeInHierarchy()) return;
  PointerEvent e{at, f ? f->pointerId : -1, 0, target};
  Send(target, Phase::Up, e);
  // The hit is resolved to its target again, so pressing a button's label and releasing on its
  // edge still clicks. The up handler may have switched the target off, hence the second test.
  if (click && target->activeInHierarchy() && hit && EventTarget(hit) == target) Send(target, Phase::Click, e);
}

// ------------------------------------------------------------------ text editing

InputField* UiSystem::focusedField() const { return focused_.get(); }

bool UiSystem::keyboardTaken() const { return focused_ || keyEndedEdit_; }

void UiSystem::Focus(InputField* field) {
  // Focusing the field already focused changes nothing, so its caret and composition survive a
  // second press.
  if (focused_.get() == field) return;
  if (focused_) EndEdit();
  focused_ = field;
  keyHeld_.clear();
  if (!field) return;
  field->focused_ = true;
  field->composition_.clear();
  field->caretShownAt_ = Time::unscaledTime();
  // Remembers text another field was composing. RunTextEditing hides it until the input method
  // reports something different.
  staleComposition_ = InputDevice::State().composition;
  if (staleComposition_->empty()) staleComposition_.reset();
  SetPlatformTextInput(field);
}

void UiSystem::EndEdit() {
  InputField* f = focused_.get();
  // Cleared before onEndEdit is raised, so a listener can focus another field, and a nested
  // EndEdit finds nothing to end.
  focused_ = nullptr;
  SetPlatformTextInput(nullptr);
  if (!f) return;
  f->focused_ = false;
  f->composition_.clear();
  f->scrollX_ = 0;
  f->onEndEdit.Invoke(f->text());
}

int UiSystem::KeyPresses(const char* name) {
  constexpr float kRepeatDelay = 0.45f, kRepeatEvery = 0.04f;
  if (InputDevice::GetKeyDown(name)) {
    keyHeld_[name] = 0;
    // The input state may count several presses of a key within one frame; each acts, and a press
    // acts at least once.
    return std::max(1, InputDevice::State().KeyPressCount(name));
  }
  auto it = keyHeld_.find(name);
  // A key without an entry was already down when the field took focus, since Focus empties the
  // map. It does nothing until it is let go and pressed again.
  if (!InputDevice::GetKey(name) || it == keyHeld_.end()) {
    if (it != keyHeld_.end()) keyHeld_.erase(it);
    return 0;
  }
  const auto repeats = [&](float held) {
    return held < kRepeatDelay ? 0 : 1 + static_cast<int>((held - kRepeatDelay) / kRepeatEvery);
  };
  float before = it->second;
  it->second += Time::unscaledDeltaTime();
  // The number of repeats due now less those due a frame ago, so slow frames catch up. Going from
  // 0.44 s to 0.50 s held gives 2 - 0 = 2.
  return repeats(it->second) - repeats(before);
}

size_t UiSystem::ByteAt(InputField* field, Vec2 screen) {
  RectTransform* rt = field->GetComponent<RectTransform>();
  if (!rt || !EnsureImGui()) return field->text().size();
  const float px = std::max(1.0f, field->fontSize * rt->scale());
  const float left = rt->screenRect().x + UiStyle::Current().fieldPadding * rt->scale();
  const std::string& text = field->text();
  std::vector<float> at = TextOffsets(fonts_.Pick(px, false), px, text);
  // The text starts on a whole pixel, as in SetPlatformTextInput; x is the point's distance from
  // that start.
  const float x = screen.x - std::floor(left - field->scrollX_);
  // The character boundary nearest the point.
  size_t best = 0;
  // Steps by whole characters, so the result never falls inside a UTF-8 sequence, and tests the
  // end of the text before stopping. With boundaries at 0, 10 and 18, a point at 13 picks 10; a
  // tie keeps the earlier one.
  for (size_t b = 0;; b = utf8::NextCharacter(text, b)) {
    if (std::fabs(at[b] - x) < std::fabs(at[best] - x)) best = b;
    if (b >= text.size()) break;
  }
  return best;
}

// Handles both the press and the drag that follows it. A press sets the caret, or selects a word
// when it is the second within 0.4 s at nearly the same spot; a drag extends the selection.
void UiSystem::PointerInField(InputField* field, Vec2 screen, bool pressed) {
  TextEdit& edit = field->edit_;
  size_t at = ByteAt(field, screen);
  if (pressed) {
    constexpr double kDoublePress = 0.4;
    const double now = Time::unscaledTime();
    bool twice = lastFieldPress_ >= 0 && now - lastFieldPress_ <= kDoublePress &&
                 Vec2::Distance(screen, lastFieldPressAt_) <= UiStyle::Current().dragThreshold;
    lastFieldPress_ = twice ? -1 : now;  // a third press starts again
    lastFieldPressAt_ = screen;
    if (twice) edit.SelectWordAt(at);
    else edit.SetCaret(at, AnyKey({"Left Shift", "Right Shift"}));
  } else if (at != edit.caret()) {
    edit.SetCaret(at, true);
  }
  field->caretShownAt_ = Time::unscaledTime();
  ScrollToCaret(field);
}

// Shifts the text by the least amount that shows the caret, measured on the displayed text so the
// caret of a composition counts too.
void UiSystem::ScrollToCaret(InputField* field) {
  RectTransform* rt = field->GetComponent<RectTransform>();
  if (!rt || !EnsureImGui()) return;
  const float px = std::max(1.0f, field->fontSize * rt->scale());
  const float width = std::max(1.0f, rt->screenRect().w - 2 * UiStyle::Current().fieldPadding * rt->scale());
  size_t caret = 0;
  const std::string shown = field->DisplayText(&caret);
  std::vector<float> at = TextOffsets(fonts_.Pick(px, false), px, shown);
  const float caretWidth = std::max(1.0f, 2 * rt->scale());
  float& scroll = field->scrollX_;
  // With the caret at 250, a width of 200 and a caret 2 wide, the scroll becomes 250 - 200 + 2 =
  // 52.
  if (at[caret] - scroll > width - caretWidth) scroll = at[caret] - width + caretWidth;
  if (at[caret] < scroll) scroll = at[caret];
  // Takes back scroll that is no longer needed after a deletion: once that text is 210 long, the
  // most allowed is 210 + 2 - 200 = 12.
  scroll = std::clamp(scroll, 0.0f, std::max(0.0f, at.back() + caretWidth - width));
}

void UiSystem::FocusNextField(InputField* from) {
  // The next interactable field in drawing order, round to the first.
  std::vector<InputField*> fields;
  for (const Element& e : elements_)
    if (RectTransform* rt = e.rect.get(); rt && rt->gameObject()->activeInHierarchy())
      if (InputField* f = Enabled<InputField>(rt->gameObject()); f && f->interactable) fields.push_back(f);
  auto it = std::find(fields.begin(), fields.end(), from);
  // Null when the field is not in the list or is the only one, in which case editing simply ends.
  InputField* next = it == fields.end() || fields.size() < 2 ? nullptr : *(++it == fields.end() ? fields.begin() : it);
  if (!next) return EndEdit();
  Focus(next);
  // Typing after Tab then replaces the old content.
  next->edit_.SelectAll();
  ScrollToCaret(next);
}

void UiSystem::SetPlatformTextInput(InputField* field) {
  // Without SDL video, as in headless runs, there is no platform text input to steer.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (!field) {
    if (textInputOn_) SDL_StopTextInput();
    textInputOn_ = false;
    // Forgotten here so that the next focused field reports its place even if it is the same one.
    textInputRect_ = {};
    return;
  }
  if (!textInputOn_) SDL_StartTextInput();
  textInputOn_ = true;
  // The input method's candidate window opens under the field, from the caret (in window
  // points); SDL is told only when that moves.
  RectTransform* rt = field->GetComponent<RectTransform>();
  if (!rt || !EnsureImGui()) return;
  UiRect r = rt->screenRect();
  const float px = std::max(1.0f, field->fontSize * rt->scale());
  const float left = std::floor(r.x + UiStyle::Current().fieldPadding * rt->scale() - field->scrollX_);
  const float caret = left + TextOffsets(fonts_.Pick(px, false), px, field->text())[field->edit_.caret()];
  // Turns pixels into window points: at a scale of 2, pixel 300 is point 150.
  const float k = 1 / Screen::dpiScale();
  SDL_Rect where{static_cast<int>(caret * k), static_cast<int>(r.y * k),
                 std::max(1, static_cast<int>((r.right() - caret) * k)), static_cast<int>(r.h * k)};
  if (where.x == textInputRect_.x && where.y == textInputRect_.y && where.w == textInputRect_.w &&
      where.h == textInputRect_.h)
    return;
  textInputRect_ = where;
  SDL_SetTextInputRect(&where);
}

void UiSystem::RunTextEditing() {
  InputField* f = focused_.get();
  if (!f) return;
  RectTransform* rt = f->GetComponent<RectTransform>();
  // A field that was hidden, disabled or left out of the last layout cannot keep the keyboard.
  if (!f->isActiveAndEnabled() || !f->interactable || !rt || !rt->laidOut()) {
    EndEdit();
    return;
  }
  const InputState& in = InputDevice::State();
  TextEdit& edit = f->edit_;
  // Kept to tell afterwards whether this frame changed anything, for the caret's timing and for
  // NotifyIfChanged.
  const std::string before = edit.text();
  const size_t caretBefore = edit.caret(), anchorBefore = edit.anchor();
  const int limit = f->characterLimit;
  if (staleComposition_ && *staleComposition_ != in.composition) staleComposition_.reset();
  f->composition_ = staleComposition_ ? std::string() : in.composition;
  f->compositionCaret_ = in.compositionCaret;
  // While an input method composes, the keys are its own.
  if (in.composition.empty()) {
    if (InputDevice::GetKeyDown("Return") || InputDevice::GetKeyDown("Keypad Enter") ||
        InputDevice::GetKeyDown("Escape")) {
      keyEndedEdit_ = true;
      EndEdit();
      return;
    }
    if (InputDevice::GetKeyDown("Tab")) {
      keyEndedEdit_ = true;
      FocusNextField(f);
      return;
    }
    const bool ctrl = AnyKey({"Left Ctrl", "Right Ctrl", "Left GUI", "Right GUI"});
    const bool shift = AnyKey({"Left Shift", "Right Shift"});
    if (ctrl && InputDevice::GetKeyDown("A")) edit.SelectAll();
    // Copying comes before the deletion on X, which would otherwise leave nothing to copy.
    if (ctrl && (InputDevice::GetKeyDown("C") || InputDevice::GetKeyDown("X")) && edit.hasSelection())
      clipboard().SetText(edit.selectedText());
    if (ctrl && InputDevice::GetKeyDown("X")) edit.DeleteSelection();
    if (ctrl && InputDevice::GetKeyDown("V")) edit.Insert(clipboard().Text(), limit);
    using M = TextEdit::Motion;
    // Modifiers are read once for the frame, and editing keys act before the text typed in the
    // same frame is inserted.
    for (int n = KeyPresses("Left"); n > 0; --n) edit.Move(ctrl ? M::WordLeft : M::Left, shift);
    for (int n = KeyPresses("Right"); n > 0; --n) edit.Move(ctrl ? M::WordRight : M::Right, shift);
    for (int n = KeyPresses("Home"); n > 0; --n) edit.Move(M::Home, shift);
    for (int n = KeyPresses("End"); n > 0; --n) edit.Move(M::End, shift);
    for (int n = KeyPresses("Backspace"); n > 0; --n) edit.Backspace(ctrl);
    for (int n = KeyPresses("Delete"); n > 0; --n) edit.Delete(ctrl);
  }
  // Outside the test above, so finished text is inserted even while the next composition is under
  // way.
  if (!in.text.empty()) edit.Insert(in.text, limit);
  if (edit.text() != before || edit.caret() != caretBefore || edit.anchor() != anchorBefore)
    f->caretShownAt_ = Time::unscaledTime();
  ScrollToCaret(f);
  // The listener may destroy the field; the Ref then turns null, where the plain pointer would
  // dangle.
  Ref<InputField> keep(f);
  f->NotifyIfChanged(before);
  // A listener may have ended the edit or moved focus; only a field still edited keeps
  // the input method at its caret.
  if (keep && focused_.get() == keep.get()) SetPlatformTextInput(keep.get());
}

// ------------------------------------------------------------------ drawing

void UiSystem::Render() {
  // Nothing can be drawn, but a frame left open is still closed so that the next one can start
  // cleanly.
  if (!Renderer::drawing()) {
    if (frameOpen_) {
      ContextScope scope(ctx_);
      ImGui::EndFrame();
      frameOpen_ = false;
    }
    return;
  }
  // Laid out again because the game's Update may have moved or changed elements since
  // ProcessInput.
  Layout();
  if (!EnsureImGui()) return;
  ContextScope scope(ctx_);
  if (!frameOpen_) BeginImGuiFrame();
  DrawElements();
  ImGui::Render();
  // ImGui::Render ends the frame itself, so no EndFrame follows.
  frameOpen_ = false;
  renderer_->DrawImGui(ImGui::GetDrawData());
}

void UiSystem::DrawElements() {
  // The background list needs no Dear ImGui window to hold it.
  UiPainter painter(ImGui::GetBackgroundDrawList(), fonts_, UiStyle::Current());
  for (const Element& e : elements_) {
    RectTransform* rt = e.rect.get();
    // An empty clip means the scroll views around the element leave nothing of it to see.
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
