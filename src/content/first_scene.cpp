#include "content/first_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/catalogue.h"
#include "content/assets.h"
#include "content/effects.h"
#include "content/game_ui.h"
#include "content/sounds.h"
#include "interaction/camera.h"
#include "interaction/grab_indicator.h"
#include "interaction/grabber.h"
#include "interaction/input.h"
#include "objects/game_hooks.h"
#include "platform/camera_follow/camera_follow.h"
#include "content/template_parts.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

using namespace ry;

namespace content {

namespace {

// What the start view shows whole beside the toolbar: the playground from the outer face
// of one wall to the other's with a little room, and from a strip of earth below the ground
// up into the sky.
constexpr Bounds2D kStartViewArea{{-(kWallX + 1.3f), -2}, {kWallX + 1.3f, 10}};

// Covers `area` (centred on `parent`) with copies of `sprite`, each `scale` times its own
// size, so its detail keeps the same size on screen as the rest of the scene at every zoom
// (an area that is not a whole number of tiles squeezes its last row and column). One
// plain shape when the art is missing.
void Tile(Scene& s, GameObject* parent, const char* sprite, Vec2 area, float scale, int order, Color fallback) {
  const Sprite* art = Sprites::Get(sprite);
  if (!art) {
    StretchedLook(parent, sprite, area, fallback, order);
    return;
  }
  const Vec2 tile = art->size() * scale;
  const int columns = static_cast<int>(std::ceil(area.x / tile.x - 1e-3f));
  const int rows = static_cast<int>(std::ceil(area.y / tile.y - 1e-3f));
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      // From the top left corner; the last column and row are cut to fit.
      const float x0 = -area.x * 0.5f + static_cast<float>(col) * tile.x;
      const float y1 = area.y * 0.5f - static_cast<float>(row) * tile.y;
      const Vec2 size{std::min(tile.x, area.x * 0.5f - x0), std::min(tile.y, y1 + area.y * 0.5f)};
      GameObject* t = s.CreateObject(std::string(sprite) + " Tile", parent->transform());
      t->transform()->SetLocalPosition({x0 + size.x * 0.5f, y1 - size.y * 0.5f, 0});
      StretchedLook(t, sprite, size, fallback, order);
    }
  }
}

GameObject* Scenery(Scene& s, const char* name, Vec2 center, Vec2 size) {
  GameObject* go = s.CreateObject(name);
  go->SetLayer(Layers::kEnvironment);
  go->transform()->SetPosition({center.x, center.y, 0});
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize(size);
  box->SetFriction(0.6f);
  return go;
}

// A copy of a catalogue template at `at`, turned by `angle` and scaled by `scale`.
GameObject* Place(Scene& s, const GameObject* tmpl, Vec2 at, float angle, float scale = 1) {
  GameObject* go = s.Instantiate(tmpl, {at.x, at.y, 0}, angle);
  if (go && scale != 1) go->transform()->SetLocalScale({scale, scale, 1});
  return go;
}

}  // namespace

void BuildFirstScene(Scene& scene) {
  InstallGameHooks();
  GameObject* camera = scene.CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  // The camera sits in the scene's plane (z = 0): pointer positions converted in its plane
  // are scene positions, so things placed at the pointer land where everything else is.
  camera->transform()->SetPosition({kStartViewArea.center().x, kStartViewArea.center().y, 0});
  auto* cam = camera->AddComponent<OrthoCamera>();
  cam->orthographicSize = 6;
  cam->nearClipPlane = -100;
  cam->farClipPlane = 100;
  cam->backgroundColor = {0.55f, 0.78f, 0.95f, 1};
  camera->AddComponent<CameraFollow>();
  auto* view = camera->AddComponent<::Camera>();
  view->_startViewArea = kStartViewArea;
  GameObject* tools = scene.CreateObject("Tools");
  tools->AddComponent<::Input>();
  tools->AddComponent<Grabber>();
  tools->AddComponent<GrabIndicator>();
  AddAudio(scene);
  // The sky hangs behind everything and travels with the camera.
  GameObject* sky = scene.CreateObject("Sky", camera->transform());
  sky->transform()->SetLocalPosition({0, 0, 30});
  StretchedLook(sky, "sky", {64, 36}, {0.55f, 0.78f, 0.95f, 1}, -1000);
  for (int i = 0; i < 3; ++i) {
    GameObject* cloud = scene.CreateObject("Cloud");
    cloud->transform()->SetPosition({-7.0f + 6.5f * static_cast<float>(i), 8.5f - 1.2f * static_cast<float>(i % 2), 5});
    const char* names[] = {"cloud_0", "cloud_1", "cloud_2"};
    StretchedLook(cloud, names[i], {3.2f, 1.6f}, {1, 1, 1, 0.9f}, -900);
  }

  GameObject* ground = Scenery(scene, "Ground", {0, -1}, {kGroundHalfWidth * 2, 2});
  // Grass tiles laid so that each tile's surface line is the top of the ground's collider.
  if (Sprites::Get("ground")) {
    const Sprite* tile = Sprites::Get("ground");
    Vec2 size = tile->size();
    float surface = SpritePoint("ground", "surface", {0, size.y * 0.5f}).y;
    for (float x = -kGroundHalfWidth + size.x * 0.5f; x < kGroundHalfWidth + size.x; x += size.x) {
      GameObject* t = scene.CreateObject("Grass", ground->transform());
      t->transform()->SetLocalPosition({x, 1 - surface, 1});
      StretchedLook(t, "ground", size, {1, 1, 1, 1}, -10);
    }
  } else {
    StretchedLook(ground, "ground", {kGroundHalfWidth * 2, 2}, {0.36f, 0.62f, 0.27f, 1}, -10);
  }
  // The earth below, and the walls, in tiles at the art's own density: a texture stretched
  // over the whole ground would show its pebbles as blotches a metre wide.
  GameObject* earth = scene.CreateObject("Earth", ground->transform());
  earth->transform()->SetLocalPosition({0, -5.3f, 1});
  Tile(scene, earth, "earth", {kGroundHalfWidth * 2, 10}, 1, -11, {0.45f, 0.3f, 0.2f, 1});
  // Stains on the ground stay within its face: the collider's box.
  AddSplatter(ground, -10, kGroundHalfWidth * 2, 2);
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wall = Scenery(scene, side < 0 ? "Left Wall" : "Right Wall",
                               {side * (kWallX + 0.5f), kWallHeight * 0.5f}, {1, kWallHeight});
    Tile(scene, wall, "concrete", {1, kWallHeight}, 0.5f, -5, {0.6f, 0.6f, 0.62f, 1});
    AddSplatter(wall, -5, 1, kWallHeight);  // stains within the wall's face
  }

  const Catalogue catalogue = BuildCatalogue(scene);
  const GameObject* crate = catalogue.Template("Crate");  // 1 across
  const GameObject* ball = catalogue.Template("Ball");    // radius 0.4
  Place(scene, crate, {-4, 1}, 0);
  Place(scene, crate, {-4.2f, 2.6f}, 10);
  Place(scene, crate, {3, 4}, 30, 1.4f);
  Place(scene, ball, {0, 6}, 0);
  Place(scene, ball, {5.5f, 3}, 0, 0.75f);

  BuildGameUi(scene, catalogue);
  if (GameObject* bar = scene.Find("Left Panel")) view->_leftCover = bar->GetComponent<RectTransform>();
  if (UiSystem* ui = scene.FindService<UiSystem>()) ui->Layout();  // where the toolbar is
  view->FrameStartView();
}

}  // namespace content
