/*
 * Builds the save panel, a row of slot cards under a title, and connects it to the functions that
 * save, load and photograph the scene. The buttons call the SavePanel with their slot number, and
 * the panel reaches the scene only through the callbacks set here. Pictures come from a temporary
 * camera that copies the main one and draws into a small texture.
 */
#include "content/save_ui.h"

#include <string>

#include "content/catalogue.h"
#include "content/save_scene.h"
#include "panels/fit_to_canvas.h"
#include "panels/save_panel.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/core.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

using namespace ry;

namespace content {

namespace {

// The pictures: a sixth of a 1920 x 1080 screen, as the main camera sees the scene (the
// interface is not in them).
constexpr int kPictureWidth = 320, kPictureHeight = 180;

Image FilmScene(Scene& scene) {
  OrthoCamera* main = OrthoCamera::Main();
  Renderer* renderer = scene.FindService<Renderer>();
  // Without a main camera, a renderer or active drawing there is nothing to film, and the caller
  // gets an empty image.
  if (!main || !renderer || !Renderer::drawing()) return {};
  RenderTexture target(kPictureWidth, kPictureHeight);
  GameObject* go = scene.CreateObject("Save Picture Camera");
  go->transform()->SetPosition(main->transform()->position());
  auto* cam = go->AddComponent<OrthoCamera>();
  cam->orthographicSize = main->orthographicSize;
  cam->backgroundColor = main->backgroundColor;
  cam->nearClipPlane = main->nearClipPlane;
  cam->farClipPlane = main->farClipPlane;
  cam->cullingMask = main->cullingMask;
  cam->targetTexture = &target;
  // Rendered on the spot, so the pixels can be read in the next statement without waiting for a
  // frame.
  renderer->RenderCamera(*cam);
  Image picture = target.ReadPixels();
  // `target` is a local, so the camera must let go of it before the function ends. The camera
  // object is destroyed immediately, so it does not stay in the scene to draw again.
  cam->targetTexture = nullptr;
  scene.DestroyImmediate(go);
  return picture;
}

// One slot's card: its title, its picture, its date, and its three buttons.
SavePanel::SlotView SlotCard(GameObject* parent, SavePanel* panel, int slot, Vec2 at, Vec2 size) {
  const std::string n = std::to_string(slot);
  RectTransform* card = ui::CreateElement(parent, "Save Slot " + n, at, size);
  UiImage* face = card->gameObject()->AddComponent<UiImage>();
  face->SetButtonLook();
  face->raycastTarget = false;
  // Positions are measured from the card's centre. For a card 400 high, `top` is 200: the title
  // sits at 170, the picture spans 140 to -40 and the date is centred at -64.
  const float top = size.y * 0.5f;
  ui::CreateLabel(card->gameObject(), "Title", "Slot " + n, {0, top - 30}, {size.x - 20, 44})->fontSize = 32;
  SavePanel::SlotView view;
  UiImage* picture = ui::CreateImage(card->gameObject(), "Picture", {0, top - 60 - kPictureHeight * 0.5f},
                                     {static_cast<float>(kPictureWidth), static_cast<float>(kPictureHeight)});
  picture->raycastTarget = false;
  picture->cornerRadius = 8;
  view.picture = picture;
  Label* date = ui::CreateLabel(card->gameObject(), "Date", "Empty", {0, top - 84 - kPictureHeight}, {size.x - 20, 36});
  date->fontSize = 24;
  view.date = date;
  // Three equal buttons with gaps of 5 and margins of 10: a card 348 wide gives w = 106 and
  // centres at -111, 0 and 111.
  const float y = -size.y * 0.5f + 48, w = (size.x - 30) / 3;
  Button* save = ui::CreateButton(card->gameObject(), "Save Slot " + n + " Button", "Save", {-w - 5, y}, {w, 76});
  Button* load = ui::CreateButton(card->gameObject(), "Load Slot " + n + " Button", "Load", {0, y}, {w, 76});
  Button* remove = ui::CreateButton(card->gameObject(), "Delete Slot " + n + " Button", "Delete", {w + 5, y}, {w, 76});
  for (Button* b : {save, load, remove}) b->GetComponentInChildren<Label>(true)->fontSize = 22;
  view.load = load->gameObject();
  view.remove = remove->gameObject();
  view.removeText = remove->GetComponentInChildren<Label>(true);
  // The buttons hold a plain pointer to the panel, which has to live as long as they can be
  // clicked.
  save->onClick.AddListener([panel, slot] { panel->Save(slot); });
  load->onClick.AddListener([panel, slot] { panel->Load(slot); });
  remove->onClick.AddListener([panel, slot] { panel->Delete(slot); });
  return view;
}

}  // namespace

GameObject* BuildSavePanel(GameObject* canvas, const Catalogue& catalogue, float left) {
  constexpr int kSlots = SavePanel::kSlotCount;
  constexpr Vec2 kCard{kPictureWidth + 28.0f, 400};
  constexpr float kGap = 14, kPad = 20, kTitle = 64;
  // Gaps lie only between cards, hence one fewer than there are slots. Three slots, for example,
  // would give a width of 40 + 3 * 348 + 2 * 14 = 1112; the height is 40 + 64 + 400 = 504.
  const Vec2 size{kPad * 2 + kSlots * kCard.x + (kSlots - 1) * kGap, kPad * 2 + kTitle + kCard.y};
  GameObject* go = ui::CreatePanel(canvas, "Save Panel", {left + size.x * 0.5f, -20 - size.y * 0.5f}, size, {0, 1});
  go->SetActive(false);  // wired up before it wakes; the toolbar shows it
  go->AddComponent<FitToCanvas>();
  ui::CreateLabel(go, "Title", "Save and load", {0, size.y * 0.5f - kPad - kTitle * 0.5f}, {600, kTitle})->fontSize = 44;
  auto* panel = go->AddComponent<SavePanel>();
  const float y = -size.y * 0.5f + kPad + kCard.y * 0.5f;
  for (int i = 0; i < kSlots; ++i) {
    // Centre of card i, counted from the panel's left edge. Slots are numbered from 1, so
    // `_slots[i]` belongs to slot i + 1.
    const float x = -size.x * 0.5f + kPad + kCard.x * 0.5f + static_cast<float>(i) * (kCard.x + kGap);
    panel->_slots.push_back(SlotCard(go, panel, i + 1, {x, y}, kCard));
  }
  Scene* scene = &canvas->scene();
  const Catalogue things = catalogue;  // the panel keeps its own copy (template references)
  // The scene is captured by pointer, so it has to outlive the panel's callbacks.
  panel->SaveSandbox = [scene, things](const std::string& path, std::string* message) {
    return content::SaveSandbox(*scene, things, path, message);
  };
  panel->LoadSandbox = [scene, things](const std::string& path, std::string* message) {
    return content::LoadSandbox(*scene, things, path, message);
  };
  panel->TakePicture = [scene] { return FilmScene(*scene); };
  panel->_saveSound = AudioClips::Get("save_done");
  panel->_loadSound = AudioClips::Get("save_loaded");
  panel->_deleteSound = AudioClips::Get("save_emptied");
  return go;
}

}  // namespace content
