#include "music/fluidsynth_sink.h"

#include <QFile>
#include <QFileInfo>

#include <alsa/asoundlib.h>
#include <dlfcn.h>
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

// FluidSynth with its forty-odd libraries would double the start of every
// run, though most programs play no melody; it is opened when the first one
// needs it. The sonames are those of the Debian package the .deb depends on.
constexpr const char* kFluidSynthLibrary = "libfluidsynth.so.3";
constexpr const char* kAlsaLibrary = "libasound.so.2";

// The part of FluidSynth's interface the sink calls.
struct FluidSynthLibrary {
  decltype(&fluid_set_log_function) setLogFunction;
  decltype(&new_fluid_settings) newSettings;
  decltype(&delete_fluid_settings) deleteSettings;
  decltype(&fluid_settings_setstr) settingsSetStr;
  decltype(&fluid_settings_getnum) settingsGetNum;
  decltype(&new_fluid_synth) newSynth;
  decltype(&delete_fluid_synth) deleteSynth;
  decltype(&fluid_synth_sfload) sfload;
  decltype(&fluid_synth_set_gain) setGain;
  decltype(&fluid_synth_noteon) noteOn;
  decltype(&fluid_synth_noteoff) noteOff;
  decltype(&fluid_synth_program_change) programChange;
  decltype(&fluid_synth_write_float) writeFloat;
  decltype(&new_fluid_audio_driver) newAudioDriver;
  decltype(&delete_fluid_audio_driver) deleteAudioDriver;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

void DiscardFluidLog(int, const char*, void*) {}
void DiscardAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA and FluidSynth fill stderr with complaints that
// mean no more than "silent". FluidSynth brings ALSA's library along, so
// that is already loaded when FluidSynth is.
void SilenceLibraries(const FluidSynthLibrary& fluid) {
  for (int level = 0; level < LAST_LOG_LEVEL; ++level) {
    fluid.setLogFunction(level, DiscardFluidLog, nullptr);
  }
  if (void* alsa = dlopen(kAlsaLibrary, RTLD_NOW | RTLD_NOLOAD)) {
    decltype(&snd_lib_error_set_handler) setHandler = nullptr;
    if (Resolve(alsa, "snd_lib_error_set_handler", setHandler)) setHandler(DiscardAlsaError);
  }
}

// Loaded once for the process and never unloaded: its threads and the audio
// server's client may outlive any one sink. Null when FluidSynth is not
// installed, and the sinks are silent.
const FluidSynthLibrary* FluidSynth() {
  static const FluidSynthLibrary* const library = []() -> const FluidSynthLibrary* {
    void* handle = dlopen(kFluidSynthLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static FluidSynthLibrary fluid;
    const bool complete = Resolve(handle, "fluid_set_log_function", fluid.setLogFunction) &&
                          Resolve(handle, "new_fluid_settings", fluid.newSettings) &&
                          Resolve(handle, "delete_fluid_settings", fluid.deleteSettings) &&
                          Resolve(handle, "fluid_settings_setstr", fluid.settingsSetStr) &&
                          Resolve(handle, "fluid_settings_getnum", fluid.settingsGetNum) &&
                          Resolve(handle, "new_fluid_synth", fluid.newSynth) &&
                          Resolve(handle, "delete_fluid_synth", fluid.deleteSynth) &&
                          Resolve(handle, "fluid_synth_sfload", fluid.sfload) &&
                          Resolve(handle, "fluid_synth_set_gain", fluid.setGain) &&
                          Resolve(handle, "fluid_synth_noteon", fluid.noteOn) &&
                          Resolve(handle, "fluid_synth_noteoff", fluid.noteOff) &&
                          Resolve(handle, "fluid_synth_program_change", fluid.programChange) &&
                          Resolve(handle, "fluid_synth_write_float", fluid.writeFloat) &&
                          Resolve(handle, "new_fluid_audio_driver", fluid.newAudioDriver) &&
                          Resolve(handle, "delete_fluid_audio_driver", fluid.deleteAudioDriver);
    if (!complete) return nullptr;
    SilenceLibraries(fluid);
    return &fluid;
  }();
  return library;
}

fluid_audio_driver_t* StartAudioDriver(const FluidSynthLibrary& fluid, fluid_settings_t* settings,
                                       fluid_synth_t* synth) {
  for (const char* name : kAudioDrivers) {
    if (fluid.settingsSetStr(settings, "audio.driver", name) != FLUID_OK) continue;
    if (fluid_audio_driver_t* driver = fluid.newAudioDriver(settings, synth)) return driver;
  }
  return nullptr;
}

void Dispatch(const FluidSynthLibrary& fluid, fluid_synth_t* synth, quint32 word) {
  const int status = int(word & 0xFF);
  const int channel = status & 0x0F;
  const int data1 = int((word >> 8) & 0xFF);
  const int data2 = int((word >> 16) & 0xFF);
  switch (status & 0xF0) {
    case 0x80:
      fluid.noteOff(synth, channel, data1);
      break;
    case 0x90:
      fluid.noteOn(synth, channel, data1, data2);
      break;
    case 0xC0:
      fluid.programChange(synth, channel, data1);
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
  bool opened = false;
  std::thread loader;

  // The loader sets these before `playing`; nothing else touches them
  // until `playing` is set, so no caller waits on the synth's API lock,
  // which the soundfont load holds throughout.
  const FluidSynthLibrary* fluid = nullptr;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::atomic<bool> playing{false};

  mutable std::mutex mutex;  // guards gain, driver and the switch to playing
  double gain = kFullGain;
  fluid_audio_driver_t* driver = nullptr;

  void Load();
  ~Impl();
};

void FluidSynthSink::Impl::Load() {
  fluid = FluidSynth();
  if (!fluid || soundFont.isEmpty()) return;
  settings = fluid->newSettings();
  if (!settings) return;
  synth = fluid->newSynth(settings);
  if (!synth || fluid->sfload(synth, QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED) return;
  fluid_audio_driver_t* started = output == Output::Speakers ? StartAudioDriver(*fluid, settings, synth) : nullptr;
  std::lock_guard lock(mutex);
  driver = started;
  fluid->setGain(synth, float(gain));
  playing = true;
}

FluidSynthSink::Impl::~Impl() {
  if (loader.joinable()) loader.join();
  if (driver) fluid->deleteAudioDriver(driver);
  if (synth) fluid->deleteSynth(synth);
  if (settings) fluid->deleteSettings(settings);
}

FluidSynthSink::FluidSynthSink(Output output, QString soundFont)
    : impl_(std::make_unique<Impl>()) {
  impl_->output = output;
  impl_->soundFont = soundFont.isEmpty() ? FindSoundFont() : std::move(soundFont);
}

FluidSynthSink::~FluidSynthSink() = default;

void FluidSynthSink::Open() {
  if (impl_->opened) return;
  impl_->opened = true;
  try {
    impl_->loader = std::thread([impl = impl_.get()] { impl->Load(); });
  } catch (const std::system_error&) {
    // No thread, no sound: the system goes on silently.
  }
}

void FluidSynthSink::SetVolume(quint32 word) {
  std::lock_guard lock(impl_->mutex);
  impl_->gain = GainForVolume(word);
  if (impl_->playing) impl_->fluid->setGain(impl_->synth, float(impl_->gain));
}

void FluidSynthSink::ShortMessage(quint32 word) {
  if (impl_->playing) Dispatch(*impl_->fluid, impl_->synth, word);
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
  return impl_->fluid->writeFloat(impl_->synth, frames, out, 0, 2, out, 1, 2) == FLUID_OK;
}

int FluidSynthSink::SampleRate() const {
  double rate = kDefaultSampleRate;
  if (impl_->playing) impl_->fluid->settingsGetNum(impl_->settings, "synth.sample-rate", &rate);
  return int(rate);
}

}  // namespace telvaro
