#include "platform/plugins.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb {

std::string BesideProgram(const std::string& relative) {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
  const std::string program(buffer, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  return program.substr(0, slash + 1) + relative;
}

void* PluginEntry(const char* plugin, const char* symbol, std::string& error) {
  std::string looked;
  // The installation the program runs from, else its build tree, else where
  // it was to be installed: the same order as the image reader's, so that a
  // program in its build tree never loads an older installed copy.
  for (const std::string& dir : {BesideProgram(ZEB_PLUGIN_DIR_FROM_PROGRAM), std::string(ZEB_BUILD_PLUGIN_DIR),
                                 std::string(ZEB_PLUGIN_DIR)}) {
    if (dir.empty()) continue;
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
