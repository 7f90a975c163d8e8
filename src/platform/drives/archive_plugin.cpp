// The entry point of the zeb-archives plug-in.

#include "platform/drives/archive_plugin.h"


#include "platform/plugins.h"

namespace zeb {

namespace {

constexpr ArchiveFunctions kFunctions{ProbeArchive, ListArchive, ReadArchiveMember};

}  // namespace

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY const ArchiveFunctions* zeb_archives() { return &kFunctions; }

}  // namespace zeb
