#pragma once
// The event trace: tones, melodies, pauses, palette loads and the exit.

#include <cstdio>
#include <string>

namespace zeb {

/// Writes one line per event to the --trace file; does nothing without one.
class EventTrace {
 public:
  EventTrace() = default;
  ~EventTrace();
  EventTrace(const EventTrace&) = delete;
  EventTrace& operator=(const EventTrace&) = delete;

  bool Open(const std::string& path);
  void Tone(double frequency_hz, double duration_ticks);
  void Play(const std::string& music);
  void Wait(double pause_s);
  void Palette(int reg, int value);
  void DefaultPalette();
  void Exit(int status);

 private:
  void Line(const std::string& text);
  std::FILE* file_ = nullptr;
};

/// A number as the trace writes it: no trailing zeros (0.5, 0.125, 2).
std::string TraceNumber(double value);

}  // namespace zeb
