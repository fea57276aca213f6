#include "music/fluidsynth_sink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace telvaro {
namespace {

double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double Rms(const std::vector<float>& samples) { return Rms(samples, 0, samples.size()); }

class FluidSynthRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindSoundFont().isEmpty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    OpenMidiOutput(sink_);
    ASSERT_TRUE(sink_.WaitUntilReady());
  }
  std::vector<float> Render(int milliseconds) {
    std::vector<float> samples;
    EXPECT_TRUE(sink_.Render(sink_.SampleRate() * milliseconds / 1000, samples));
    return samples;
  }
  // Level of note 60 held for 200 ms at this volume; the synth is left silent.
  double NoteLevel(quint32 volume) {
    SetMidiVolume(sink_, volume);
    SendNoteOn(sink_, 60, kFullVelocity);
    const double level = Rms(Render(200));
    SendNoteOff(sink_, 60, kFullVelocity);
    Render(1500);
    return level;
  }

  FluidSynthSink sink_{FluidSynthSink::Output::BufferOnly};
};

TEST_F(FluidSynthRender, NoteIsAudibleAndSilenceFollowsItsNoteOff) {
  EXPECT_LT(Rms(Render(100)), 1e-6);
  SendProgramChange(sink_, 0);
  SendNoteOn(sink_, 60, kFullVelocity);
  EXPECT_GT(Rms(Render(200)), 0.01);
  SendNoteOff(sink_, 60, kFullVelocity);
  const std::vector<float> after = Render(1000);
  const std::size_t lastTenth = after.size() * 9 / 10;
  EXPECT_LT(Rms(after, lastTenth, after.size()), 1e-5);
}

TEST_F(FluidSynthRender, VolumeWordSetsTheLevel) {
  const double full = NoteLevel(kFullVolume);
  EXPECT_GT(full, 0.01);
  EXPECT_NEAR(NoteLevel(VolumeWordForBar(50, 100)) / full, 0.5, 0.05);
  // Gain changes are ramped over the first few samples, so "silent" is
  // measured against the full level.
  EXPECT_LT(NoteLevel(VolumeWordForBar(0, 100)), full * 1e-3);
  // A full-volume note stays well clear of clipping.
  SetMidiVolume(sink_, kFullVolume);
  SendNoteOn(sink_, 83, kFullVelocity);
  for (float sample : Render(200)) ASSERT_LT(std::fabs(sample), 0.5f);
}

TEST(FluidSynthSink, GainFollowsTheLouderChannel) {
  EXPECT_EQ(GainForVolume(0), 0.0);
  EXPECT_EQ(GainForVolume(0xFFFFFFFFu), kFullGain);
  EXPECT_EQ(GainForVolume(0x0000FFFFu), kFullGain);
  EXPECT_NEAR(GainForVolume(0x80008000u), kFullGain / 2, 1e-4);
}

TEST(FluidSynthSink, MissingSoundFontStaysSilent) {
  FluidSynthSink sink(FluidSynthSink::Output::BufferOnly, QStringLiteral("/nonexistent/none.sf2"));
  OpenMidiOutput(sink);
  EXPECT_FALSE(sink.WaitUntilReady());
  SendNoteOn(sink, 60, kFullVelocity);
  std::vector<float> samples;
  EXPECT_FALSE(sink.Render(441, samples));
}

TEST(FluidSynthSink, MessagesBeforeOpenAreDropped) {
  FluidSynthSink sink(FluidSynthSink::Output::BufferOnly);
  SendNoteOn(sink, 60, kFullVelocity);
  SetMidiVolume(sink, kFullVolume);
  std::vector<float> samples;
  EXPECT_FALSE(sink.Render(441, samples));
  EXPECT_FALSE(sink.WaitUntilReady());
}

// Without a sound card (as on build machines) the driver is simply missing:
// opening neither blocks nor fails, and notes go nowhere.
TEST(FluidSynthSink, SpeakersWithoutADeviceDoNotBlock) {
  if (FindSoundFont().isEmpty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  FluidSynthSink sink;
  OpenMidiOutput(sink);
  EXPECT_TRUE(sink.WaitUntilReady());
  SoundNote(sink, 60, 10);
}

}  // namespace
}  // namespace telvaro
