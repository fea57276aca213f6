#include "music/fluidsynth_sink.h"

#include <QFile>
#include <QFileInfo>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace telvaro {
namespace {

constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// JACK is left out on purpose: without a JACK server its client may try to
// start one, and a pupil's desktop runs PulseAudio or PipeWire's Pulse
// server anyway.
constexpr const char* kAudioDrivers[] = {"pulseaudio", "alsa"};

constexpr int kDefaultSampleRate = 44100;
constexpr int kMaxLevel = 0xFFFF;

void DiscardFluidLog(int, const char*, void*) {}
void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA and FluidSynth fill stderr with complaints that
// mean no more than "silent".
void SilenceLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = 0; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, DiscardFluidLog, nullptr);
    }
    snd_lib_error_set_handler(DiscardAlsaError);
  });
}

fluid_audio_driver_t* StartAudioDriver(fluid_settings_t* settings, fluid_synth_t* synth) {
  for (const char* name : kAudioDrivers) {
    if (fluid_settings_setstr(settings, "audio.driver", name) != FLUID_OK) continue;
    if (fluid_audio_driver_t* driver = new_fluid_audio_driver(settings, synth)) return driver;
  }
  return nullptr;
}

void Dispatch(fluid_synth_t* synth, quint32 word) {
  const int status = int(word & 0xFF);
  const int channel = status & 0x0F;
  const int data1 = int((word >> 8) & 0xFF);
  const int data2 = int((word >> 16) & 0xFF);
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, channel, data1);
      break;
    case 0x90:
      fluid_synth_noteon(synth, channel, data1, data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, channel, data1);
      break;
    default:
      break;  // the players send no other message
  }
}

}  // namespace

double GainForVolume(quint32 word) {
  const quint32 level = std::max(word & kMaxLevel, word >> 16);
  return kFullGain * level / kMaxLevel;
}

QString FindSoundFont() {
  for (const char* path : kSoundFonts) {
    if (QFileInfo(QString::fromLatin1(path)).isFile()) return QString::fromLatin1(path);
  }
  return {};
}

struct FluidSynthSink::Impl {
  Output output;
  QString soundFont;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::thread loader;

  // The synth's API lock is held for the whole soundfont load; nothing but
  // the loader touches the synth until `playing` is set, so no caller
  // waits on that lock.
  std::atomic<bool> playing{false};
  mutable std::mutex mutex;  // guards gain, driver and the switch to playing
  double gain = kFullGain;
  fluid_audio_driver_t* driver = nullptr;

  void Load();
  ~Impl();
};

void FluidSynthSink::Impl::Load() {
  if (soundFont.isEmpty() ||
      fluid_synth_sfload(synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED) {
    return;
  }
  fluid_audio_driver_t* started =
      output == Output::Speakers ? StartAudioDriver(settings, synth) : nullptr;
  std::lock_guard lock(mutex);
  driver = started;
  fluid_synth_set_gain(synth, float(gain));
  playing = true;
}

FluidSynthSink::Impl::~Impl() {
  if (loader.joinable()) loader.join();
  if (driver) delete_fluid_audio_driver(driver);
  if (synth) delete_fluid_synth(synth);
  if (settings) delete_fluid_settings(settings);
}

FluidSynthSink::FluidSynthSink(Output output, QString soundFont)
    : impl_(std::make_unique<Impl>()) {
  impl_->output = output;
  impl_->soundFont = soundFont.isEmpty() ? FindSoundFont() : std::move(soundFont);
}

FluidSynthSink::~FluidSynthSink() = default;

void FluidSynthSink::Open() {
  if (impl_->settings) return;
  SilenceLibraries();
  impl_->settings = new_fluid_settings();
  if (!impl_->settings) return;
  impl_->synth = new_fluid_synth(impl_->settings);
  if (!impl_->synth) return;
  try {
    impl_->loader = std::thread([impl = impl_.get()] { impl->Load(); });
  } catch (const std::system_error&) {
    // No thread, no sound: the system goes on silently.
  }
}

void FluidSynthSink::SetVolume(quint32 word) {
  std::lock_guard lock(impl_->mutex);
  impl_->gain = GainForVolume(word);
  if (impl_->playing) fluid_synth_set_gain(impl_->synth, float(impl_->gain));
}

void FluidSynthSink::ShortMessage(quint32 word) {
  if (impl_->playing) Dispatch(impl_->synth, word);
}

bool FluidSynthSink::WaitUntilReady() {
  if (impl_->loader.joinable()) impl_->loader.join();
  return impl_->playing;
}

bool FluidSynthSink::Audible() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->driver != nullptr;
}

bool FluidSynthSink::Render(int frames, std::vector<float>& samples) {
  if (!impl_->playing || Audible() || frames <= 0) return false;
  samples.assign(std::size_t(frames) * 2, 0.0f);
  float* out = samples.data();
  return fluid_synth_write_float(impl_->synth, frames, out, 0, 2, out, 1, 2) == FLUID_OK;
}

int FluidSynthSink::SampleRate() const {
  double rate = kDefaultSampleRate;
  if (impl_->settings) fluid_settings_getnum(impl_->settings, "synth.sample-rate", &rate);
  return int(rate);
}

}  // namespace telvaro
