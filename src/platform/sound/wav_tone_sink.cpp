/*
 * Collects rendered samples in memory and writes them behind a 44-byte header on Close, when their
 * number, which the header must state, is known.
 */
#include "platform/sound/wav_tone_sink.h"

#include <cstdint>

namespace zeb {

namespace {

// Lowest byte first: 48000 (0xBB80) in 4 bytes gives 80 BB 00 00.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

WavToneSink::~WavToneSink() { Close(); }

bool WavToneSink::Open(const std::string& path) {
  Close();
  // Creating the file now reports a bad path before the run rather than at its end.
  file_ = std::fopen(path.c_str(), "wbe");
  return file_ != nullptr;
}

void WavToneSink::Close() {
  // Makes a second call harmless, as when the destructor follows an explicit Close.
  if (!file_) return;
  const auto data_bytes = static_cast<uint32_t>(samples_.size() * 2);
  const uint32_t rate = SquareWave::kSampleRate;
  std::string header = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
  PutLittleEndian(header, 36 + data_bytes, 4);
  header += "WAVEfmt ";
  PutLittleEndian(header, 16, 4);        // size of the format chunk
  PutLittleEndian(header, 1, 2);         // PCM
  PutLittleEndian(header, 1, 2);         // mono
  PutLittleEndian(header, rate, 4);
  PutLittleEndian(header, rate * 2, 4);  // bytes a second
  PutLittleEndian(header, 2, 2);         // bytes a frame
  PutLittleEndian(header, 16, 2);        // bits a sample
  header += "data";
  PutLittleEndian(header, data_bytes, 4);
  std::string data;
  data.reserve(data_bytes);
  for (const int16_t sample : samples_) PutLittleEndian(data, static_cast<uint16_t>(sample), 2);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fwrite(data.data(), 1, data.size(), file_);
  std::fclose(file_);
  file_ = nullptr;
}

void WavToneSink::Sound(double frequency_hz, double duration_s) {
  wave_.Render(frequency_hz, duration_s, samples_);
}

}  // namespace zeb
