#pragma once
// Tones written to a WAV file instead of a sound device.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/square_wave.h"
#include "platform/sound/system_speaker.h"

namespace zeb {

/// Renders every tone, and the silence of every pause, into a mono 16-bit
/// WAV file at SquareWave::kSampleRate. It takes no real time, so a run on
/// the virtual clock still gives the whole sound track. The file is written
/// when the sink is closed or destroyed.
class WavToneSink : public ToneSink {
 public:
  WavToneSink() = default;
  ~WavToneSink() override;
  WavToneSink(const WavToneSink&) = delete;
  WavToneSink& operator=(const WavToneSink&) = delete;

  /// Creates the file; false when it cannot be.
  bool Open(const std::string& path);
  /// Writes the header and the samples and closes the file.
  void Close();

  void Sound(double frequency_hz, double duration_s) override;
  bool RealTime() const override { return false; }

  const std::vector<int16_t>& Samples() const { return samples_; }

 private:
  std::FILE* file_ = nullptr;
  SquareWave wave_;
  std::vector<int16_t> samples_;
};

}  // namespace zeb
