#include "platform/plugins.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace zeb {

void* PluginEntry(const char* plugin, const char* symbol, std::string& error) {
  std::string looked;
  for (const std::string dir : {ZEB_PLUGIN_DIR, ZEB_BUILD_PLUGIN_DIR}) {
    const std::string path = dir + "/" + plugin + ".so";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      looked += (looked.empty() ? "" : ", ") + dir;
      continue;
    }
    // Loaded again, the same plug-in is only counted once more.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      error = "cannot load " + path + ": " + (why ? why : "unknown error");
      return nullptr;
    }
    if (void* entry = dlsym(handle, symbol)) return entry;
    dlclose(handle);
    error = path + " lacks " + symbol;
    return nullptr;
  }
  error = std::string(plugin) + ".so is not installed (looked in " + looked + ")";
  return nullptr;
}

}  // namespace zeb
