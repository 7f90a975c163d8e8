#pragma once
// The speaker and clock of the program: tones, melodies, pauses, random numbers.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/speaker.h"
#include "platform/trace.h"

namespace zeb {

/// Where tones become sound. Abstract so that a sound device, a WAV file or
/// nothing at all can take them.
class ToneSink {
 public:
  virtual ~ToneSink() = default;
  /// Sounds a square wave (frequency 0: silence) and returns when it ends.
  virtual void Sound(double frequency_hz, double duration_s) = 0;
  /// True when Sound takes the tone's time in real time (a sound device);
  /// false when it only records the tone (a file), so that the speaker's
  /// clock takes the time instead and pauses are recorded as silence.
  virtual bool RealTime() const { return true; }
};

/// One note of a music string: its pitch (0 for a rest), how long it sounds
/// and how long it takes in all.
struct MusicNote {
  double frequency_hz = 0;
  double sound_s = 0;
  double total_s = 0;
};

/// The notes of a music string in the speaker's notation (L, O, T, notes
/// A-G with # + - and a length, dots, P rests, MN/ML/MS, < >). Unknown
/// characters are skipped. The notes of octave 4 run from C = 1056 Hz to
/// B = 1980 Hz in the speaker's just scale (D 1188 Hz, A 1760 Hz).
std::vector<MusicNote> ParseMusic(const std::string& music);

/// The speaker and clock: records each event in the trace, sends tones to
/// the sink, and takes the time of each tone and pause when the clock is
/// real (the virtual clock of tests takes none). A sink that keeps real
/// time is used only with the real clock; one that records (a WAV file)
/// gets every tone and pause with either clock.
class SystemSpeaker : public Speaker {
 public:
  SystemSpeaker(EventTrace* trace, ToneSink* sink, bool real_clock, uint64_t seed);

  void Tone(double frequency_hz, double duration_ticks) override;
  void Play(std::string_view music) override;
  void Wait(double pause_s) override;
  double Random() override;

 private:
  void Sound(double frequency_hz, double duration_s);

  EventTrace* trace_;
  ToneSink* sink_;
  bool real_clock_;
  std::mt19937_64 random_;
};

}  // namespace zeb
