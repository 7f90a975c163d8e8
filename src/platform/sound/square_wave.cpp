#include "platform/sound/square_wave.h"

#include <cmath>

namespace zeb {

void SquareWave::Render(double frequency_hz, double duration_s, std::vector<int16_t>& samples) {
  if (!(duration_s > 0)) return;
  const double exact = duration_s * kSampleRate + carry_samples_;
  const auto count = static_cast<size_t>(std::floor(exact));
  carry_samples_ = exact - static_cast<double>(count);
  // Frequencies above half the sample rate cannot be shown; nothing the
  // program plays comes near it, but a bad value must not alias wildly.
  const bool audible = frequency_hz > 0 && frequency_hz < kSampleRate / 2.0;
  const double step = audible ? frequency_hz / kSampleRate : 0;
  samples.reserve(samples.size() + count);
  for (size_t i = 0; i < count; ++i) {
    if (!audible) {
      samples.push_back(0);
      continue;
    }
    samples.push_back(phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude));
    phase_ += step;
    if (phase_ >= 1) phase_ -= std::floor(phase_);
  }
}

}  // namespace zeb
