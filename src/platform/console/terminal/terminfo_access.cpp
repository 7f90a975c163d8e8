/*
 * Fetches the plug-in's function table on the first call and keeps the result, null included: a
 * failed load is not retried.
 */
#include <string>

#include "platform/console/terminal/terminfo_library.h"
#include "platform/plugins.h"

namespace zeb {

const TerminfoFunctions* Terminfo() {
  static const TerminfoFunctions* const functions = [] {
    std::string error;
    auto* entry = reinterpret_cast<TerminfoEntry*>(PluginEntry(kTerminfoPlugin, kTerminfoEntry, error));
    return entry ? entry() : nullptr;
  }();
  return functions;
}

}  // namespace zeb
