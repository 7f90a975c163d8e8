#pragma once
// The places tones can go: the machine's sound device or a WAV file.

#include <memory>
#include <string>

#include "platform/sound/system_speaker.h"

namespace zeb {

/// The sound device through SDL's audio. Nothing (and no error) when the
/// machine has no sound system or no output device: the program is silent.
std::unique_ptr<ToneSink> OpenSoundDevice();

/// A --sound mode: "none" gives no sink, "auto" the sound device if there
/// is one, "wav:PATH" a WAV file written when the sink is destroyed. False
/// with a message for a WAV file that cannot be created.
bool OpenToneSink(const std::string& mode, std::unique_ptr<ToneSink>& sink, std::string& error);

}  // namespace zeb
