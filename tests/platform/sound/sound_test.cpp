#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/sound/square_wave.h"
#include "platform/sound/system_speaker.h"
#include "platform/sound/tone_sinks.h"
#include "platform/sound/wav_tone_sink.h"
#include "support/scoped_environment.h"
#include "support/test_machine.h"

namespace zeb {
namespace {

constexpr double kRate = SquareWave::kSampleRate;


// The samples of a mono 16-bit WAV file, checking its header on the way.
std::vector<int16_t> ReadWav(const std::string& path) {
  const std::string bytes = testing::ReadFile(path);
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  const auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u16(22), 1u) << "mono";
  EXPECT_EQ(u32(24), static_cast<unsigned>(kRate));
  EXPECT_EQ(u16(34), 16u) << "bits a sample";
  EXPECT_EQ(u32(40), bytes.size() - 44);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// One stretch of sound or of silence in a recording, measured from the
// samples: its length and, for sound, the frequency its sign changes give.
struct Stretch {
  bool sounding;
  double length_s;
  double frequency_hz;
};

std::vector<Stretch> Stretches(const std::vector<int16_t>& samples) {
  std::vector<Stretch> out;
  size_t i = 0;
  while (i < samples.size()) {
    const bool sounding = samples[i] != 0;
    size_t j = i;
    int sign_changes = 0;
    while (j < samples.size() && (samples[j] != 0) == sounding) {
      if (j > i && sounding && (samples[j] > 0) != (samples[j - 1] > 0)) ++sign_changes;
      ++j;
    }
    const double length_s = static_cast<double>(j - i) / kRate;
    out.push_back({sounding, length_s, sounding ? sign_changes / 2.0 / length_s : 0});
    i = j;
  }
  return out;
}

TEST(Music, TheChirpIsEightShortNotesOfDAndA) {
  const std::vector<MusicNote> notes = ParseMusic("L32DADADADA");
  ASSERT_EQ(notes.size(), 8u);
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_NEAR(notes[i].frequency_hz, i % 2 == 0 ? 1188 : 1760, 0.01);
    EXPECT_NEAR(notes[i].total_s, 0.0625, 1e-9);
    EXPECT_NEAR(notes[i].sound_s, 0.0625 * 7 / 8, 1e-9);
  }
}

TEST(Music, LengthsOctavesTempoRestsAndArticulation) {
  struct Case {
    const char* music;
    double frequency_hz, sound_s, total_s;
  };
  const Case cases[] = {
      {"A", 1760, 0.5 * 7 / 8, 0.5},                // a quarter note at 120 a minute
      {"O3A", 880, 0.5 * 7 / 8, 0.5},
      {"L8C", 1056, 0.25 * 7 / 8, 0.25},
      {"C16", 1056, 0.125 * 7 / 8, 0.125},          // a length after the note
      {"A.", 1760, 0.75 * 7 / 8, 0.75},             // a dot adds half
      {"T240A", 1760, 0.25 * 7 / 8, 0.25},
      {"MLA", 1760, 0.5, 0.5},
      {"MSA", 1760, 0.375, 0.5},
      {"P8", 0, 0, 0.25},
      {">A", 3520, 0.5 * 7 / 8, 0.5},
      {"A#", 1760 * 1.0594630943592953, 0.5 * 7 / 8, 0.5},
      {"l32d", 1188, 0.0625 * 7 / 8, 0.0625},       // lower case works too
  };
  for (const Case& c : cases) {
    const std::vector<MusicNote> notes = ParseMusic(c.music);
    ASSERT_EQ(notes.size(), 1u) << c.music;
    EXPECT_NEAR(notes[0].frequency_hz, c.frequency_hz, 0.01) << c.music;
    EXPECT_NEAR(notes[0].sound_s, c.sound_s, 1e-9) << c.music;
    EXPECT_NEAR(notes[0].total_s, c.total_s, 1e-9) << c.music;
  }
}

TEST(Sound, ToneAndChirpRenderedToWavHaveTheirFrequencyAndLength) {
  const testing::TempFolder folder;
  const std::string path = folder / "tone-chirp.wav";
  {
    WavToneSink wav;
    ASSERT_TRUE(wav.Open(path));
    SystemSpeaker speaker(nullptr, &wav, false, 1);
    speaker.Tone(440, 18.2);  // one second
    speaker.Wait(0.25);
    speaker.Play("L32DADADADA");
  }
  const std::vector<Stretch> parts = Stretches(ReadWav(path));
  // The tone, the pause, then eight notes each followed by its eighth of rest.
  ASSERT_EQ(parts.size(), 18u);
  EXPECT_TRUE(parts[0].sounding);
  EXPECT_NEAR(parts[0].length_s, 1.0, 1 / kRate);
  EXPECT_NEAR(parts[0].frequency_hz, 440, 1);
  for (int note = 0; note < 8; ++note) {
    SCOPED_TRACE("note " + std::to_string(note + 1));
    const Stretch& before = parts[1 + 2 * note];
    const Stretch& sound = parts[2 + 2 * note];
    EXPECT_FALSE(before.sounding);
    EXPECT_NEAR(before.length_s, note == 0 ? 0.25 : 0.0625 / 8, 1.5 / kRate);
    EXPECT_TRUE(sound.sounding);
    EXPECT_NEAR(sound.length_s, 0.0625 * 7 / 8, 1.5 / kRate);
    EXPECT_NEAR(sound.frequency_hz, note % 2 == 0 ? 1188 : 1760, 25);
  }
  EXPECT_FALSE(parts[17].sounding);
  EXPECT_NEAR(parts[17].length_s, 0.0625 / 8, 1.5 / kRate);
}

// sox, the Debian tool, measures the files as an outside listener would.
// Its rough frequency reads a square wave's edges, so the harmonics are
// filtered off first.
TEST(Sound, SoxMeasuresTheRenderedToneAndChirp) {
  const testing::TempFolder folder;
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  const auto stat = [](const std::string& path, const std::string& effects, const std::string& label) {
    const std::string report_path = path + ".stat";
    EXPECT_EQ(std::system(("sox '" + path + "' -n " + effects + " stat 2>'" + report_path + "'").c_str()), 0);
    const std::string report = testing::ReadFile(report_path);
    const size_t at = report.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in\n" << report;
    return at == std::string::npos ? 0.0 : std::stod(report.substr(report.find(':', at) + 1));
  };
  const std::string tone = folder / "tone.wav", chirp = folder / "chirp.wav";
  {
    WavToneSink tone_wav, chirp_wav;
    ASSERT_TRUE(tone_wav.Open(tone));
    ASSERT_TRUE(chirp_wav.Open(chirp));
    SystemSpeaker(nullptr, &tone_wav, false, 1).Tone(1000, 36.4);  // two seconds
    SystemSpeaker(nullptr, &chirp_wav, false, 1).Play("L32DADADADA");
  }
  EXPECT_NEAR(stat(tone, "", "Length (seconds)"), 2.0, 0.001);
  EXPECT_NEAR(stat(tone, "sinc -1500", "Rough   frequency"), 1000, 10);
  EXPECT_NEAR(stat(chirp, "", "Length (seconds)"), 0.5, 0.001);
}

TEST(Sound, RecordingSinkGetsPausesAsSilenceAndTheClockDecidesForADevice) {
  // A device keeps real time itself: with the virtual clock it is not used.
  struct CountingDevice : ToneSink {
    void Sound(double, double duration_s) override { seconds += duration_s; }
    double seconds = 0;
  };
  CountingDevice device;
  SystemSpeaker silent(nullptr, &device, false, 1);
  silent.Tone(1000, 18.2);
  silent.Play("L32DADADADA");
  EXPECT_EQ(device.seconds, 0);

  WavToneSink wav;
  SystemSpeaker speaker(nullptr, &wav, false, 1);
  speaker.Wait(0.5);
  speaker.Tone(2500, 0.5);
  EXPECT_EQ(wav.Samples().size(), static_cast<size_t>(0.5 * kRate + 0.5 / 18.2 * kRate));
  EXPECT_EQ(wav.Samples().front(), 0);
}

TEST(Sound, DurationsAddUpAcrossManyShortTones) {
  // The closing sweep: 40 tones of 0.02 tick, about 53 samples each.
  WavToneSink wav;
  SystemSpeaker speaker(nullptr, &wav, false, 1);
  for (int f = 5000; f >= 125; f -= 125) speaker.Tone(f, 0.02);
  EXPECT_NEAR(static_cast<double>(wav.Samples().size()), 40 * 0.02 / 18.2 * kRate, 1);
}

TEST(Sound, SoundModes) {
  const testing::TempFolder folder;
  std::unique_ptr<ToneSink> sink;
  std::string error;
  EXPECT_TRUE(OpenToneSink("none", sink, error));
  EXPECT_EQ(sink, nullptr);
  // With or without a sound device here: never an error.
  EXPECT_TRUE(OpenToneSink("auto", sink, error)) << error;
  sink.reset();
  EXPECT_TRUE(OpenToneSink("wav:" + (folder / "mode.wav"), sink, error)) << error;
  EXPECT_NE(sink, nullptr);
  EXPECT_FALSE(OpenToneSink("wav:/nonexistent-folder/x.wav", sink, error));
  EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos);

  for (const char* arg : {"--sound=auto", "--sound=none", "--sound=wav:out.wav"}) {
    CommandLine line;
    const char* argv[] = {arg};
    EXPECT_TRUE(ParseCommandLine(1, argv, line, error)) << arg;
  }
  for (const char* arg : {"--sound=loud", "--sound=wav:", "--sound="}) {
    CommandLine line;
    const char* argv[] = {arg};
    EXPECT_FALSE(ParseCommandLine(1, argv, line, error)) << arg;
  }
}

TEST(Sound, NoSoundDeviceMeansSilenceAndNoError) {
  // An audio driver that does not exist: SDL's audio cannot start, as on a
  // machine without a sound system.
  const testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  EXPECT_EQ(OpenSoundDevice(), nullptr);
  std::unique_ptr<ToneSink> sink;
  std::string error;
  EXPECT_TRUE(OpenToneSink("auto", sink, error));
  EXPECT_EQ(sink, nullptr);
  EXPECT_EQ(error, "");
}

// The sound device on SDL's file-writing audio driver, which takes the
// samples at the device's pace as a sound card would and writes them to raw.
std::unique_ptr<ToneSink> OpenDiskAudioDevice(const std::string& raw) {
  const testing::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", raw);
  return OpenSoundDevice();
}

// The sound device path itself, on SDL's file-writing audio driver, which
// takes the samples at the device's pace as a sound card would.
TEST(Sound, TheSoundDevicePlaysTheSquareWaveToItsEnd) {
  const testing::TempFolder folder;
  const std::string raw = folder / "device.raw";
  std::unique_ptr<ToneSink> device = OpenDiskAudioDevice(raw);
  if (!device) GTEST_SKIP() << "SDL's disk audio driver is not available";
  EXPECT_TRUE(device->RealTime());
  device->Sound(0, 0.05);
  device->Sound(1000, 0.2);
  device->Sound(0, 0.05);
  device.reset();  // closes the device and its file

  const std::string bytes = testing::ReadFile(raw);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  std::vector<Stretch> sounding;
  for (const Stretch& part : Stretches(samples))
    if (part.sounding) sounding.push_back(part);
  ASSERT_EQ(sounding.size(), 1u);
  EXPECT_NEAR(sounding[0].length_s, 0.2, 1.5 / kRate);
  EXPECT_NEAR(sounding[0].frequency_hz, 1000, 10);
}

// While no tone sounds the device is paused, so that waiting for a key costs
// no CPU in the audio thread.
TEST(Sound, TheSoundDeviceRestsWhileNoToneSounds) {
  const testing::TempFolder folder;
  const std::string raw = folder / "idle.raw";
  std::unique_ptr<ToneSink> device = OpenDiskAudioDevice(raw);
  if (!device) GTEST_SKIP() << "SDL's disk audio driver is not available";
  const auto playing = [] {
    int devices = 0;
    for (SDL_AudioDeviceID id = 1; id < 16; ++id) devices += SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING;
    return devices;
  };
  EXPECT_EQ(playing(), 0);
  device->Sound(1000, 0.05);
  EXPECT_EQ(playing(), 1);
  SDL_Delay(700);
  EXPECT_EQ(playing(), 0);
  device->Sound(500, 0.05);
  EXPECT_EQ(playing(), 1);
}

}  // namespace
}  // namespace zeb
