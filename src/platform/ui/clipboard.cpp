#include "platform/ui/clipboard.h"

#include <SDL.h>

namespace ry {

std::string SdlClipboard::Text() {
  char* text = SDL_GetClipboardText();  // an empty string, never null, when there is none
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SdlClipboard::SetText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

Clipboard& Clipboard::System() {
  static SdlClipboard sdl;
  static MemoryClipboard memory;
  if (SDL_WasInit(SDL_INIT_VIDEO)) return sdl;
  return memory;
}

}  // namespace ry
