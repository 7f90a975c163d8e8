/*
 * Writes program events as text lines to a file, and stays silent until Open has succeeded. The
 * event methods only build the text; Line alone writes it.
 */
#include "platform/trace.h"

#include <charconv>

namespace zeb {

EventTrace::~EventTrace() {
  if (file_) std::fclose(file_);
}

bool EventTrace::Open(const std::string& path) {
  // "w" empties an existing file.
  file_ = std::fopen(path.c_str(), "we");
  return file_ != nullptr;
}

std::string TraceNumber(double value) {
  // Fixed notation, shortest digits that read back as the same value: the
  // plain form would switch to exponents (1e+05, 1e-04).
  char buffer[400];
  // Even the longest fixed form of a double fits in 400 characters. to_chars adds no terminator,
  // so result.ptr marks the end.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

void EventTrace::Line(const std::string& text) {
  if (!file_) return;
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  // Flushed per line, so that an abrupt end keeps the events written so far.
  std::fflush(file_);
}

void EventTrace::Tone(double frequency_hz, double duration_ticks) {
  Line("tone " + TraceNumber(frequency_hz) + " " + TraceNumber(duration_ticks));
}
void EventTrace::Play(const std::string& music) { Line("play " + music); }
void EventTrace::Wait(double pause_s) { Line("wait " + TraceNumber(pause_s)); }
void EventTrace::Palette(int reg, int value) {
  Line("palette " + std::to_string(reg) + " " + std::to_string(value));
}
void EventTrace::DefaultPalette() { Line("palette default"); }
void EventTrace::Exit(int status) { Line("exit " + std::to_string(status)); }

}  // namespace zeb
