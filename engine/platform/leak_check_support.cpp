#include "engine/platform/leak_check_support.h"

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace sky {

#if defined(__SANITIZE_ADDRESS__) && defined(__linux__)
void KeepGraphicsDriverMapped() {
  // Mesa's drivers live in a "dri" folder and are unloaded with the last
  // context; a leak inside one would then be reported with no module name.
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &drivers);
  for (const std::string& path : drivers) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void KeepGraphicsDriverMapped() {}
#endif

}  // namespace sky
