// Keeps every library loaded so far (the GL driver among them) in memory until exit, so
// the leak checker names the system libraries whose allocations it reports (and the
// suppressions file can match them) instead of reporting unloaded, unknown modules.
#pragma once
#include <dlfcn.h>
#include <link.h>

namespace ry::testing {

inline void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace ry::testing
