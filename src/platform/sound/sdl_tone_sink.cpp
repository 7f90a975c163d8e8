// The sound device: tones as square waves through SDL's audio queue. Part
// of the zeb-sdl plug-in.

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/plugins.h"
#include "platform/sound/sdl_plugin.h"
#include "platform/sound/square_wave.h"
#include "platform/sound/system_speaker.h"

namespace zeb {

namespace {

// Samples the device takes at a time. Small, so that a tone's end is heard
// within a few milliseconds of the moment the program goes on.
constexpr int kDeviceBufferSamples = 256;
// How much longer than its own length a tone may take before the device is
// taken to be stuck and the tone is dropped, so that a stalled sound
// system never stops the program.
constexpr double kStallAllowance_s = 0.5;
// How long the device plays on after the last tone before it is paused.
constexpr Uint32 kIdlePause_ms = 300;

// The sound libraries under SDL (ALSA's above all) write their complaints
// about a missing card to standard error, which is the terminal the screen
// is drawn on. While one of these lives, standard error goes nowhere.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

// The device is paused whenever no tone has sounded for a moment: a
// running device wakes its audio thread every few milliseconds to play
// silence, which would cost CPU (and keep the sound hardware awake) all the
// time the program waits for a key.
class SdlToneSink : public ToneSink {
 public:
  explicit SdlToneSink(SDL_AudioDeviceID device) : device_(device) {}
  ~SdlToneSink() override {
    QuietStandardError quiet;
    if (const SDL_TimerID timer = idle_timer_.exchange(0)) SDL_RemoveTimer(timer);
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
  }
  SdlToneSink(const SdlToneSink&) = delete;
  SdlToneSink& operator=(const SdlToneSink&) = delete;

  // Queues the tone and returns once the device has taken all but its last
  // buffer of it: the next tone then follows without a gap, and the program
  // goes on when the tone has (to within one device buffer) sounded.
  void Sound(double frequency_hz, double duration_s) override {
    samples_.clear();
    wave_.Render(frequency_hz, duration_s, samples_);
    if (samples_.empty()) return;
    last_tone_ms_ = SDL_GetTicks();
    SDL_PauseAudioDevice(device_, 0);
    if (SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * 2)) != 0) {
      return;
    }
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double limit_s = Queued_s() + kStallAllowance_s;
    while (SDL_GetQueuedAudioSize(device_) > kDeviceBufferSamples * 2) {
      if (static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency > limit_s) {
        SDL_ClearQueuedAudio(device_);
        return;
      }
      SDL_Delay(1);
    }
    last_tone_ms_ = SDL_GetTicks();
    if (!idle_timer_) idle_timer_ = SDL_AddTimer(kIdlePause_ms, PauseWhenIdle, this);
  }

 private:
  // Runs on SDL's timer thread until the device has been idle long enough.
  static Uint32 PauseWhenIdle(Uint32 interval, void* param) {
    auto* sink = static_cast<SdlToneSink*>(param);
    if (SDL_GetQueuedAudioSize(sink->device_) > 0 || SDL_GetTicks() - sink->last_tone_ms_ < kIdlePause_ms) {
      return interval;
    }
    SDL_PauseAudioDevice(sink->device_, 1);
    sink->idle_timer_ = 0;
    return 0;
  }

  double Queued_s() const {
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / 2 / SquareWave::kSampleRate;
  }

  SDL_AudioDeviceID device_;
  std::atomic<Uint32> last_tone_ms_{0};
  std::atomic<SDL_TimerID> idle_timer_{0};
  SquareWave wave_;
  std::vector<int16_t> samples_;
};

}  // namespace

// The entry point: C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY ToneSink* zeb_sdl_open_tone_sink() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) return nullptr;
  SDL_AudioSpec want{};
  want.freq = SquareWave::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kDeviceBufferSamples;
  want.callback = nullptr;  // the queue feeds the device
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our format to the device's itself.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
    return nullptr;
  }
  return new SdlToneSink(device);
}

}  // namespace zeb
