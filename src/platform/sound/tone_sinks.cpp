/*
 * Chooses the sink for a sound mode, loading the SDL plug-in only for "auto".
 */
#include "platform/sound/tone_sinks.h"

#include "platform/plugins.h"
#include "platform/sound/sdl_plugin.h"
#include "platform/sound/wav_tone_sink.h"

namespace zeb {

std::unique_ptr<ToneSink> OpenSoundDevice() {
  // A plug-in that cannot be loaded is a machine without sound.
  std::string error;
  auto* open = reinterpret_cast<SdlOpenToneSink*>(PluginEntry(kSdlPlugin, kSdlOpenToneSink, error));
  return std::unique_ptr<ToneSink>(open ? open() : nullptr);
}

bool OpenToneSink(const std::string& mode, std::unique_ptr<ToneSink>& sink, std::string& error) {
  // The previous sink is destroyed first, so a WAV file it was writing is complete before another
  // is opened.
  sink.reset();
  if (mode == "none") return true;
  if (mode == "auto") {
    sink = OpenSoundDevice();
    // Succeeds even when the sink is null: a missing device means silence, not an error.
    return true;
  }
  // The size check turns away "wav:" without a path, which ends in the bad-mode message.
  if (mode.rfind("wav:", 0) == 0 && mode.size() > 4) {
    auto wav = std::make_unique<WavToneSink>();
    if (!wav->Open(mode.substr(4))) {
      error = "cannot write the sound file " + mode.substr(4);
      return false;
    }
    sink = std::move(wav);
    return true;
  }
  error = "bad sound mode " + mode + " (auto, none or wav:PATH)";
  return false;
}

}  // namespace zeb
