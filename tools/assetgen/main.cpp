// ry_assetgen: draws Ragyard's sprites and synthesises its sounds into an assets
// folder, with manifest.json beside them. Every random choice has a fixed seed,
// so running it again writes byte-identical files.
//
//   ry_assetgen [assets-folder]     (default: ./assets)

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "manifest.h"

int main(int argc, char** argv) {
  std::string root = "assets";
  if (argc > 1) {
    std::string arg = argv[1];
    if (arg == "-h" || arg == "--help") {
      std::printf("usage: ry_assetgen [assets-folder]\n");
      return 0;
    }
    root = arg;
  }
  stbi_write_png_compression_level = 9;

  assetgen::AssetWriter out(root);
  assetgen::WritePersonSprites(out);
  assetgen::WriteObjectSprites(out);
  assetgen::WriteBloodSprites(out);
  assetgen::WriteSceneSprites(out);
  assetgen::WriteUiSprites(out);
  assetgen::WriteManipulateSprites(out);
  assetgen::WriteControlSprites(out);
  assetgen::WriteItemSprites(out);
  assetgen::WriteEffectSounds(out);
  assetgen::WriteAmbientSounds(out);
  assetgen::WriteImpactSounds(out);
  assetgen::WriteItemSounds(out);
  assetgen::WriteHazardSprites(out);
  assetgen::WriteHazardSounds(out);
  assetgen::WriteExplosiveSprites(out);
  assetgen::WriteExplosiveSounds(out);
  assetgen::WriteSaveSprites(out);
  assetgen::WriteSaveSounds(out);
  bool iconsOk = assetgen::WriteNewPlayerSprites(out, root);
  bool ok = out.Finish() && iconsOk;
  std::printf("%zu sprites and %zu sounds written to %s\n", out.SpriteCount(), out.SoundCount(),
              root.c_str());
  return ok ? 0 : 1;
}
