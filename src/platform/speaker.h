#pragma once
// The PC speaker and the clock.

#include <string_view>

namespace zeb {

/// One tick of the PC clock, the unit of tone durations.
inline constexpr double kTicksPerSecond = 18.2;

/// The speaker, the clock and the random numbers. Abstract so that tones
/// can sound on the machine's sound system or be recorded, and time can be
/// real or virtual.
class Speaker {
 public:
  virtual ~Speaker() = default;
  /// Sounds a tone to its end.
  virtual void Tone(double frequency_hz, double duration_ticks) = 0;
  /// Plays a music string ("L32DADADADA") to its end.
  virtual void Play(std::string_view music) = 0;
  /// Waits; the program does nothing meanwhile.
  virtual void Wait(double pause_s) = 0;
  /// A uniform random number in [0, 1).
  virtual double Random() = 0;
};

}  // namespace zeb
