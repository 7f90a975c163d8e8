#pragma once
// The PC speaker's sound as samples: a square wave of a given frequency.

#include <cstdint>
#include <vector>

namespace zeb {

/// Turns tones into 16-bit samples. The phase runs on from one tone to the
/// next, as the speaker's timer does, and the fractions of a sample left
/// over by each tone are carried, so that durations add up exactly.
class SquareWave {
 public:
  static constexpr int kSampleRate = 48000;
  /// A quarter of full scale: loud enough to hear, far from clipping.
  static constexpr int16_t kAmplitude = 8192;

  /// Appends duration_s of a square wave (frequency 0 or below: silence).
  void Render(double frequency_hz, double duration_s, std::vector<int16_t>& samples);

 private:
  double phase_ = 0;         // 0 <= phase_ < 1, the part of a period gone by
  double carry_samples_ = 0; // the fraction of a sample owed to the next tone
};

}  // namespace zeb
