// The save file's reader against any bytes: it never crashes or runs away, and a file it
// accepts is written back and read again to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  content::SaveData save;
  std::string why;
  if (!content::ParseSave(text, &save, &why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::string written = content::SerialiseSave(save);
  content::SaveData again;
  if (!content::ParseSave(written, &again, &why)) std::abort();
  if (content::SerialiseSave(again) != written) std::abort();
  return 0;
}
