// The stb parts the game uses, compiled for the web build (on the desktop they come compiled
// in Debian's libstb): images in and out, and Ogg Vorbis sound.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_vorbis.h>
