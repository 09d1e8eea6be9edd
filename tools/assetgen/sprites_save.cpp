// The save panel's toolbar icon, in the style of the other interface icons (128 x 128,
// white on transparent, drawn in pixels from the centre, y up): a floppy disk with its metal
// shutter and its label, the picture every game uses for "save".

#include "art.h"
#include "manifest.h"

namespace assetgen {

namespace {

constexpr int kIconPx = 128;
constexpr float kUiPpu = 100.0f;

Sdf Floppy() {
  // The body, its top right corner cut off as on the real thing.
  Sdf body = Subtract(Box({0, 0}, 48, 48, 8), Polygon({{30, 60}, {60, 60}, {60, 30}}));
  // The shutter: a window at the top with the slot of the disk in it.
  Sdf shutter = Box({-4, 30}, 26, 16, 3);
  Sdf slot = Box({8, 30}, 6, 10, 2);
  // The label: a rounded panel in the lower half with two written lines.
  Sdf label = Box({0, -18}, 34, 24, 5);
  Sdf lines = Union({Box({0, -10}, 24, 3.5f, 2), Box({-6, -24}, 18, 3.5f, 2)});
  return Union({Subtract(Subtract(body, shutter), label), slot, lines});
}

}  // namespace

void WriteSaveSprites(AssetWriter& out) {
  Canvas c(kIconPx, kIconPx, kUiPpu, {0.5f, 0.5f});
  c.Fill(ScaleShape(Floppy(), {0, 0}, 1.0f / kUiPpu), Hex(0xFFFFFF));
  out.Sprite("icon_save", c);
}

}  // namespace assetgen
