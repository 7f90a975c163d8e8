#pragma once
// The sound device's entry point in the zeb-sdl plug-in (kSdlPlugin of
// platform/plugins.h). Free of SDL: the program names the entry, the
// plug-in defines it.

#include "platform/plugins.h"

namespace zeb {

class ToneSink;

/// zeb_sdl_open_tone_sink(): the machine's sound device, made with new and
/// owned by the caller; null when there is no sound system or no device.
using SdlOpenToneSink = ToneSink*();
ZEB_PLUGIN_ENTRY SdlOpenToneSink zeb_sdl_open_tone_sink;
inline constexpr const char* kSdlOpenToneSink = "zeb_sdl_open_tone_sink";

}  // namespace zeb
