#pragma once

// The desktop's MIDI output: an embedded FluidSynth synthesizer with a
// General MIDI soundfont, playing through the desktop's audio.

#include <QString>

#include <memory>
#include <vector>

#include "music/midi.h"

namespace telvaro {

// Synth gain at full volume. One piano note at velocity 127 peaks at about
// 0.27 of full scale with the TimGM6mb soundfont at this gain, so the
// worker's and the editor's notes together stay far from clipping.
inline constexpr double kFullGain = 1.0;

// The gain for a volume word: the louder of the two channel levels, scaled
// linearly from 0 (silent) to kFullGain at 0xFFFF. The synth has one gain
// for both channels; the editor always sets them equal.
double GainForVolume(quint32 word);

// The first General MIDI soundfont the system has: FluidR3_GM.sf2 (fuller,
// but 0.7 s to load), TimGM6mb.sf2, then the packaging's default-GM.sf2.
// Empty when there is none.
QString FindSoundFont();

class FluidSynthSink : public MidiSink {
 public:
  enum class Output {
    Speakers,    // an audio driver (PulseAudio, else ALSA) plays the synth
    BufferOnly,  // no driver; Render() pulls the samples (tests)
  };

  // An empty soundFont means FindSoundFont().
  explicit FluidSynthSink(Output output = Output::Speakers, QString soundFont = {});
  ~FluidSynthSink() override;
  FluidSynthSink(const FluidSynthSink&) = delete;
  FluidSynthSink& operator=(const FluidSynthSink&) = delete;

  // Loads FluidSynth's library, makes the synthesizer and loads the
  // soundfont and the audio driver on a background thread, so the caller
  // waits for none of them. Messages before that is done are dropped. A
  // second call does nothing. Without the library, a soundfont or a sound
  // device the sink stays silent.
  void Open() override;
  void SetVolume(quint32 word) override;
  void ShortMessage(quint32 word) override;

  // Waits until the loading that Open() started is over. True when the
  // synthesizer plays (a soundfont is loaded); it may still have no driver.
  bool WaitUntilReady();
  // True when an audio driver carries the sound to the desktop.
  bool Audible() const;
  // BufferOnly: renders `frames` stereo frames, interleaved left and right,
  // into `samples` at the synth's sample rate (44100 Hz). False, with
  // `samples` untouched, while the synthesizer is not ready or a driver
  // pulls the sound itself.
  bool Render(int frames, std::vector<float>& samples);
  int SampleRate() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace telvaro
