/*
 * Turns tones, music strings and pauses into calls on a sink and, under the real clock, into
 * elapsed time. Play parses its string into notes and passes each to the private Sound twice, as a
 * sounding part and as the silence after it; Tone converts ticks to seconds and goes the same way.
 * Under the real clock either the sink or a sleep takes a tone's time, not both. The trace and the
 * sink may each be null.
 */
#include "platform/sound/system_speaker.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <thread>

namespace zeb {

namespace {

void SleepFor(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The speaker's scale: the natural notes A-G of an octave as ratios to its
// C, in just intonation. Octave 4 starts at C = 1056 Hz, which puts its D
// at 1188 Hz and its A at 1760 Hz.
constexpr double kNoteRatio[7] = {5.0 / 3, 15.0 / 8, 1, 9.0 / 8, 5.0 / 4, 4.0 / 3, 3.0 / 2};  // A-G
constexpr double kOctave4C_hz = 1056;

int ReadNumber(const std::string& text, size_t& pos, int fallback) {
  if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return fallback;
  int value = 0;
  // The bound keeps value from overflowing: the last digit is taken at 99999 or less, so the
  // result is at most 999999. Digits left over are skipped by ParseMusic as unknown characters.
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && value < 100000) {
    value = value * 10 + (text[pos++] - '0');
  }
  return value;
}

}  // namespace

std::vector<MusicNote> ParseMusic(const std::string& music) {
  std::vector<MusicNote> notes;
  int length = 4;       // L: a quarter note
  int octave = 4;       // O
  int tempo = 120;      // T: quarter notes a minute
  double sounding = 7.0 / 8.0;  // MN; ML 1, MS 3/4
  size_t pos = 0;
  const auto duration = [&](int note_length, int dots) {
    // At T120 a quarter takes 60 / 120 * 4 / 4 = 0.5 s; one dot adds 0.25 s, a second 0.125 s.
    double d = (60.0 / tempo) * 4.0 / note_length;
    double add = d / 2;
    for (int i = 0; i < dots; ++i, add /= 2) d += add;
    return d;
  };
  while (pos < music.size()) {
    // Taking the character before matching it means that an unknown one is skipped and the loop
    // always moves on.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(music[pos++])));
    if (c >= 'A' && c <= 'G') {
      int semitone = 0;  // a sharp or flat moves the note by a tempered semitone
      if (pos < music.size() && (music[pos] == '#' || music[pos] == '+')) {
        semitone = 1;
        ++pos;
      } else if (pos < music.size() && music[pos] == '-') {
        semitone = -1;
        ++pos;
      }
      int note_length = ReadNumber(music, pos, length);
      // A length out of range falls back to L, which also keeps a zero out of the division in
      // duration.
      if (note_length < 1 || note_length > 64) note_length = length;
      int dots = 0;
      while (pos < music.size() && music[pos] == '.') ++dots, ++pos;
      // A in octave 3: 1056 * 5/3 * 1/2 = 880 Hz.
      const double frequency = kOctave4C_hz * kNoteRatio[c - 'A'] * std::pow(2.0, octave - 4) *
                               std::pow(2.0, semitone / 12.0);
      const double total = duration(note_length, dots);
      notes.push_back({frequency, total * sounding, total});
    } else if (c == 'L') {
      const int n = ReadNumber(music, pos, length);
      if (n >= 1 && n <= 64) length = n;
    } else if (c == 'O') {
      const int n = ReadNumber(music, pos, octave);
      if (n >= 0 && n <= 6) octave = n;
    } else if (c == 'T') {
      const int n = ReadNumber(music, pos, tempo);
      if (n >= 32 && n <= 255) tempo = n;
    } else if (c == 'P') {
      int n = ReadNumber(music, pos, length);
      if (n < 1 || n > 64) n = length;
      const double total = duration(n, 0);
      // A rest has no sounding part; its whole time becomes the silence that Play sends after the
      // note.
      notes.push_back({0, 0, total});
    } else if (c == 'M' && pos < music.size()) {
      // The mode letter is consumed even when unknown, so the B of "MB" is not played as a note.
      const char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(music[pos++])));
      if (mode == 'N') sounding = 7.0 / 8.0;
      if (mode == 'L') sounding = 1.0;
      if (mode == 'S') sounding = 3.0 / 4.0;
    } else if (c == '>') {
      if (octave < 6) ++octave;
    } else if (c == '<') {
      if (octave > 0) --octave;
    }
  }
  return notes;
}

SystemSpeaker::SystemSpeaker(EventTrace* trace, ToneSink* sink, bool real_clock, uint64_t seed)
    : trace_(trace), sink_(sink), real_clock_(real_clock), random_(seed) {}

void SystemSpeaker::Sound(double frequency_hz, double duration_s) {
  const bool sink_keeps_time = sink_ && sink_->RealTime();
  // A sink that keeps real time would hold up a run on the virtual clock, so it is left out there.
  if (sink_ && (real_clock_ || !sink_keeps_time)) sink_->Sound(frequency_hz, duration_s);
  if (real_clock_ && !sink_keeps_time) SleepFor(duration_s);
}

void SystemSpeaker::Tone(double frequency_hz, double duration_ticks) {
  if (trace_) trace_->Tone(frequency_hz, duration_ticks);
  Sound(frequency_hz, duration_ticks / kTicksPerSecond);
}

void SystemSpeaker::Play(std::string_view music) {
  const std::string text(music);
  if (trace_) trace_->Play(text);
  for (const MusicNote& note : ParseMusic(text)) {
    Sound(note.frequency_hz, note.sound_s);
    // Under ML this silence is 0 s and SleepFor returns at once.
    Sound(0, note.total_s - note.sound_s);
  }
}

void SystemSpeaker::Wait(double pause_s) {
  if (trace_) trace_->Wait(pause_s);
  // Only a recording sink needs the pause as silence; with a device the sleep below takes the
  // time.
  if (sink_ && !sink_->RealTime()) sink_->Sound(0, pause_s);
  if (real_clock_) SleepFor(pause_s);
}

double SystemSpeaker::Random() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_);
}

}  // namespace zeb
