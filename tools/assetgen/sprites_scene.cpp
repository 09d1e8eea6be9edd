// Scenery: the grass-topped ground, earth and concrete tiles, the sky and the soft
// background shapes behind the play area. Tiles repeat without seams; the ground and
// the hills repeat sideways, earth and concrete both ways.

#include <string>
#include <vector>

#include "art.h"
#include "manifest.h"

namespace assetgen {

namespace {

constexpr float kTilePpu = 128.0f;  // a 256-pixel tile covers 2 x 2 units
constexpr int kTilePx = 256;
constexpr float kTileUnits = kTilePx / kTilePpu;

// Earth that repeats every tile in both directions: brown with layers and pebbles.
Color EarthAt(Vec2 p) {
  const int cells = 8;  // noise cells per tile
  Vec2 q = p * (static_cast<float>(cells) / kTileUnits);
  float n = Fbm(q, 41, 4, cells, cells);
  float layers = 0.5f + 0.5f * std::sin((p.y * 3.0f + n * 1.2f) * kPi);
  Color c = Mix(Hex(0x8A5A36), Hex(0x74482A), 0.5f * layers + 0.5f * (n - 0.5f));
  float speck = Fbm(p * (32.0f / kTileUnits), 43, 2, 32, 32);
  if (speck > 0.7f) c = Mix(c, Hex(0xA57A52), Smoothstep(0.7f, 0.78f, speck));
  return c;
}

// Pebbles, drawn at the sideways repeat positions too so that they cross the tile's
// left and right edges. They keep clear of the top and bottom edges, where an earth
// tile may meet the ground tile.
void Pebbles(Canvas& c, const Sdf& area, uint64_t seed, int count, float top) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    Vec2 p{rng.Range(-1.0f, 1.0f), rng.Range(-0.9f, top)};
    float rx = rng.Range(0.03f, 0.07f), ry = rx * rng.Range(0.55f, 0.8f);
    Color col = Mix(Hex(0x9C8F84), Hex(0xC7BBAF), rng.Uniform());
    for (float dx : {-kTileUnits, 0.0f, kTileUnits}) {
      Sdf stone = Intersect(Ellipse(p + Vec2{dx, 0.0f}, rx, ry), area);
      c.Fill(Grow(stone, 0.012f), Hex(0x4E3320));
      c.Fill(stone, col);
      c.Fill(Intersect(Ellipse(p + Vec2{dx + rx * 0.2f, ry * 0.3f}, rx * 0.5f, ry * 0.4f), stone),
             Mix(col, Hex(0xFFFFFF), 0.35f));
    }
  }
}

void Ground(AssetWriter& out) {
  Canvas c(kTilePx, kTilePx, kTilePpu, {0.5f, 0.5f});
  c.SetWrapX(true);
  const float surface = 0.7f;
  // The grass edge undulates with whole waves per tile so that it repeats.
  auto edge = [](float x, float base, float amp, uint32_t seed) {
    float a = std::sin(x * kPi * 2.0f) * 0.5f + std::sin(x * kPi * 5.0f + static_cast<float>(seed)) * 0.3f;
    return base + amp * a;
  };
  Sdf earth = [&](Vec2 p) { return p.y - surface; };
  c.Fill(earth, Paint(EarthAt));
  Pebbles(c, Grow(earth, -0.12f), 45, 9, 0.4f);
  // Turf: a dark lower rim, the green band, tufts of blades above the surface.
  Sdf turf = [&](Vec2 p) {
    float lower = edge(p.x, surface - 0.2f, 0.03f, 3);
    return std::max(p.y - surface, lower - p.y);
  };
  c.Fill(Grow(turf, 0.025f), Hex(0x3E6B2A));
  c.Fill(turf, LinearGradient({0, surface}, {0, surface - 0.22f}, Hex(0x7CC650), Hex(0x5A9E3A)));
  std::vector<Sdf> blades;
  Rng rng(47);
  for (int i = 0; i < 46; ++i) {
    float x = -1.0f + 2.0f * (static_cast<float>(i) + rng.Range(0.0f, 0.8f)) / 46.0f;
    float h = rng.Range(0.05f, 0.13f);
    float lean = rng.Range(-0.04f, 0.04f);
    for (float dx : {-kTileUnits, 0.0f, kTileUnits}) {
      blades.push_back(TaperedCapsule({x + dx, surface - 0.02f}, {x + dx + lean, surface + h}, 0.028f, 0.006f));
    }
  }
  Sdf grass = Union(blades);
  c.Fill(grass, LinearGradient({0, surface + 0.12f}, {0, surface}, Hex(0x98DA66), Hex(0x7CC650)));
  c.Fill(Intersect(Box({0, surface - 0.06f}, 2.0f, 0.012f), turf), Hex(0x8FD45E));
  c.Outline(3.0f, 0.5f);
  c.SetPoint("surface", {0.0f, surface});
  out.Sprite("ground", c);
}

void Earth(AssetWriter& out) {
  Canvas c(kTilePx, kTilePx, kTilePpu, {0.5f, 0.5f});
  c.Fill(Everything(), Paint(EarthAt));
  Pebbles(c, Everything(), 49, 10, 0.9f);
  out.Sprite("earth", c);
}

// Cast concrete panels: two panels per tile with tie holes and fine speckle.
void Concrete(AssetWriter& out) {
  Canvas c(kTilePx, kTilePx, kTilePpu, {0.5f, 0.5f});
  c.Fill(Everything(), [](Vec2 p) {
    const int cells = 16;
    Vec2 q = p * (static_cast<float>(cells) / kTileUnits);
    float n = Fbm(q, 61, 4, cells, cells);
    float fine = ValueNoise(p * (96.0f / kTileUnits), 62, 96, 96);
    Color base = Mix(Hex(0xA3A7AB), Hex(0xB9BCBF), n);
    return Mix(base, Hex(0x8D9195), Smoothstep(0.75f, 0.95f, fine) * 0.6f);
  });
  // Joints between panels at the tile edges and through the middle (y = 0).
  for (float y : {-1.0f, 0.0f, 1.0f}) {
    c.Fill(Box({0, y}, 1.1f, 0.012f), Hex(0x7E8286));
    c.Fill(Box({0, y - 0.02f}, 1.1f, 0.006f), Hex(0xC6C9CC));
  }
  for (float x : {-1.0f, 1.0f}) {
    c.Fill(Box({x, 0}, 0.012f, 1.1f), Hex(0x7E8286));
    c.Fill(Box({x + 0.02f, 0}, 0.006f, 1.1f), Hex(0xC6C9CC));
  }
  for (float y : {-0.5f, 0.5f}) {
    for (float x : {-0.5f, 0.5f}) {
      c.Fill(Circle({x, y}, 0.035f), Hex(0x85898D));
      c.Fill(Circle({x + 0.008f, y - 0.008f}, 0.022f), Hex(0x6E7276));
    }
  }
  // A hairline crack.
  c.Fill(Polygon({{-0.6f, 0.3f}, {-0.45f, 0.22f}, {-0.4f, 0.1f}, {-0.28f, 0.05f}, {-0.4f, 0.11f},
                  {-0.46f, 0.23f}}, 0.003f),
         Hex(0x7A7E82));
  out.Sprite("concrete", c);
}

void Sky(AssetWriter& out) {
  Canvas c(16, 512, 100.0f, {0.5f, 0.5f});
  float top = 256.0f / 100.0f;
  c.Fill(Everything(), [top](Vec2 p) {
    float t = Clamp01((p.y + top) / (2.0f * top));
    Color horizon = Hex(0xD8F1FF), mid = Hex(0x8FCBF2), high = Hex(0x4E9CE0);
    return t < 0.45f ? Mix(horizon, mid, t / 0.45f) : Mix(mid, high, (t - 0.45f) / 0.55f);
  });
  out.Sprite("sky", c);
}

// Rolling hills, repeating every image width: the ridge is a sum of whole waves.
void Hills(AssetWriter& out, const std::string& name, Color fill, Color light, float base,
           float amp, uint64_t seed, bool trees) {
  const float ppu = 64.0f;
  Canvas c(1024, 256, ppu, {0.5f, 0.0f});
  c.SetWrapX(true);
  const float width = 1024.0f / ppu;
  Rng rng(seed);
  float phase[3] = {rng.Range(0.0f, 6.28f), rng.Range(0.0f, 6.28f), rng.Range(0.0f, 6.28f)};
  auto ridge = [=](float x) {
    float u = x / width * 2.0f * kPi;
    return base + amp * (0.55f * std::sin(u * 2.0f + phase[0]) + 0.3f * std::sin(u * 3.0f + phase[1]) +
                         0.15f * std::sin(u * 7.0f + phase[2]));
  };
  Sdf hills = [=](Vec2 p) { return (p.y - ridge(p.x)) * 0.8f; };
  std::vector<Sdf> shapes{hills};
  if (trees) {
    for (int i = 0; i < 9; ++i) {
      float x = -width * 0.5f + width * (static_cast<float>(i) + rng.Range(0.1f, 0.9f)) / 9.0f;
      float r = rng.Range(0.22f, 0.36f);
      for (float dx : {-width, 0.0f, width}) {
        float y = ridge(x) + r * 0.9f;
        shapes.push_back(Circle({x + dx, y}, r));
        shapes.push_back(Circle({x + dx - r * 0.6f, y - r * 0.3f}, r * 0.7f));
        shapes.push_back(Circle({x + dx + r * 0.6f, y - r * 0.35f}, r * 0.65f));
      }
    }
  }
  Sdf all = Union(shapes);
  c.Fill(all, [=](Vec2 p) { return Mix(fill, light, Smoothstep(base - amp, base + amp * 1.5f, p.y)); });
  c.Outline(2.0f, 0.85f);
  out.Sprite(name, c);
}

void Cloud(AssetWriter& out, int index) {
  Canvas c(256, 128, 64.0f, {0.5f, 0.5f});
  Rng rng(70 + static_cast<uint64_t>(index) * 7);
  std::vector<Sdf> puffs;
  int n = 4 + index;
  for (int i = 0; i < n; ++i) {
    float x = -1.35f + 2.7f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    float r = rng.Range(0.35f, 0.55f) * (1.0f - 0.45f * std::fabs(x) / 1.4f);
    puffs.push_back(Circle({x, -0.35f + r * 0.9f}, r));
  }
  Sdf cloud = Intersect(SmoothUnion(Union(puffs), Box({0, -0.3f}, 1.45f, 0.2f, 0.2f), 0.15f), HalfPlaneBelow(0.95f));
  c.Fill(cloud, Hex(0xFFFFFF));
  c.Fill(Subtract(cloud, Translate(cloud, {0.05f, 0.12f})), Hex(0xDCEBF5));
  c.Outline(2.0f, 0.9f);
  out.Sprite("cloud_" + std::to_string(index), c);
}

}  // namespace

void WriteSceneSprites(AssetWriter& out) {
  Ground(out);
  Earth(out);
  Concrete(out);
  Sky(out);
  Hills(out, "hills_far", Hex(0x94BFD0), Hex(0xB4D6E3), 1.6f, 0.9f, 81, false);
  Hills(out, "hills_near", Hex(0x6AAE62), Hex(0x8CCB78), 1.3f, 0.7f, 83, true);
  for (int i = 0; i < 3; ++i) Cloud(out, i);
}

}  // namespace assetgen
