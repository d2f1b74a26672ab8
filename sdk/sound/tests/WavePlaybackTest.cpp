#include "sdk/sound/DirectSoundBuffer.h"
#include "sdk/sound/Sound.h"
#include "sdk/sound/WaveSoundDS.h"
#include "sdk/sound/WaveSoundDSStatic.h"
#include "sdk/sound/WaveSoundDSStream.h"
#include "sdk/sound/tests/SoundTestSupport.h"

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundTesting;
using namespace SoundFixtures;

namespace {

constexpr DWORD kRate = 44100;

// Every test runs on the driven clock: fades and the streaming thread's sleeps pass when the
// test says so.
class WavePlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override { VostDriveClock(0); }
  void TearDown() override { VostReleaseClock(); }

  std::string MakeWave(const std::string& name, const std::vector<short>& samples, WORD channels = 2,
                       DWORD rate = kRate) {
    std::string path = m_Folder.Path(name);
    WriteWave(path, Pcm16(rate, channels), samples.data(), DWORD(samples.size() * 2));
    return path;
  }

  // Lets the streaming thread run its next step: the clock moves on and the thread sleeps again.
  static void LetThreadRun(DWORD milliseconds, DWORD realTimeout = 2000) {
    VostAdvanceClock(milliseconds);
    VostWaitForClockSleepers(1, realTimeout);
  }

  // The samples as a looping stream, playing from the start once its thread has filled the ring.
  CWaveSoundDSStream* PlayLoopingStream(CWaveSoundDS& sound, const std::string& name, const std::vector<short>& samples) {
    if (!sound.Open(MakeWave(name, samples))) return nullptr;
    auto* stream = dynamic_cast<CWaveSoundDSStream*>(sound.GetImpl());
    if (!stream || !sound.Play(true, 0.0)) return nullptr;
    VostWaitForClockSleepers(1, 2000);
    return stream;
  }

  TempFolder m_Folder;
  DeviceWindow window{10};
};

TEST_F(WavePlaybackTest, LengthChoosesStaticOrStreamedPlayer) {
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(window.window);
  struct Case {
    size_t frames;
    bool streamed;
  } cases[] = {{8000 * 299 / 100, false}, {8000 * 3, true}};
  for (const Case& c : cases) {
    CWaveSoundDS sound(device);
    ASSERT_TRUE(sound.Open(MakeWave("len.wav", Pattern(c.frames, 1), 1, 8000)));
    EXPECT_EQ(dynamic_cast<CWaveSoundDSStream*>(sound.GetImpl()) != nullptr, c.streamed) << c.frames;
    EXPECT_EQ(dynamic_cast<CWaveSoundDSStatic*>(sound.GetImpl()) != nullptr, !c.streamed) << c.frames;
  }
}

TEST_F(WavePlaybackTest, StaticSoundPlaysItsSamplesAtVolumeAndPanThenStops) {
  std::vector<short> samples = Pattern(4410, 2);
  CSound sound;
  sound.SetWindow(window.window);
  ASSERT_TRUE(sound.Open(MakeWave("a.wav", samples)));
  ASSERT_TRUE(sound.SetVolume(-600));
  ASSERT_TRUE(sound.SetPan(1500));
  ASSERT_TRUE(sound.Play(false, 0.0));
  EXPECT_TRUE(sound.IsPlay());
  std::vector<short> heard = Hear(4410 + 100);
  EXPECT_EQ(FirstDifference(Slice(heard, 0, 4410), Expected(samples, 0, 4410, -600, 1500)), "same");
  EXPECT_EQ(Slice(heard, 4410, 100), std::vector<short>(200, 0));
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_TRUE(sound.Stop());  // an ended sound stops without complaint
  EXPECT_FALSE(sound.Replay());  // nothing was paused
}

TEST_F(WavePlaybackTest, StaticSoundLoopsPausesAndReplaysWhereItWas) {
  std::vector<short> samples = Pattern(882, 2);  // 20 ms: the static buffer holds whole milliseconds
  CSound sound;
  sound.SetWindow(window.window);
  ASSERT_TRUE(sound.Open(MakeWave("loop.wav", samples)));
  ASSERT_TRUE(sound.Play(true, 0.0));
  EXPECT_EQ(FirstDifference(Hear(2205), Expected(samples, 0, 2205)), "same");  // two and a half times round
  ASSERT_TRUE(sound.Pause());
  EXPECT_TRUE(sound.IsPause());
  EXPECT_EQ(Hear(300), std::vector<short>(600, 0));
  ASSERT_TRUE(sound.Replay());
  EXPECT_EQ(FirstDifference(Hear(700), Expected(samples, 441, 700)), "same");
  ASSERT_TRUE(sound.Play(false, 0.001));  // restarts from the given position: byte 176, frame 44
  EXPECT_EQ(FirstDifference(Slice(Hear(10), 0, 10), Expected(samples, 44, 10)), "same");
}

TEST_F(WavePlaybackTest, StaticSoundRecoversALostBuffer) {
  std::vector<short> samples = Pattern(2000, 2);
  CSound sound;
  sound.SetWindow(window.window);
  ASSERT_TRUE(sound.Open(MakeWave("lost.wav", samples)));
  ASSERT_TRUE(sound.SetVolume(-1000));
  CWaveSoundDS ds(CDirectSoundManager::GetInstance()->Find(window.window));
  ASSERT_TRUE(ds.Open(m_Folder.Path("lost.wav")));
  auto* player = dynamic_cast<CWaveSoundDSStatic*>(ds.GetImpl());
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(ds.SetVolume(-1000));
  ASSERT_TRUE(ds.Play(true, 0.0));
  // A buffer that stays lost: the state query does not restore without end; the restore builds a
  // fresh buffer with the volume it had and plays it on, since it was playing.
  vost::dsound::testing::LoseBuffer(player->GetBuffer()->GetInterface(), false);
  EXPECT_TRUE(ds.IsPlay());
  EXPECT_EQ(ds.GetVolume(), -1000);
  ASSERT_TRUE(ds.Play(false, 0.0));
  EXPECT_EQ(FirstDifference(Hear(100), Expected(samples, 0, 100, -1000, 0)), "same");
}

// A loss the platform can restore clears the buffer's playing flag: the sound plays on from where
// it was because the player remembers that it was playing.
TEST_F(WavePlaybackTest, LoopingStaticSoundPlaysOnAfterARestorableLoss) {
  std::vector<short> samples = Pattern(2205, 2, 4);  // 50 ms: the buffer holds whole milliseconds
  CWaveSoundDS sound(CDirectSoundManager::GetInstance()->Find(window.window));
  ASSERT_TRUE(sound.Open(MakeWave("restorable.wav", samples)));
  auto* player = dynamic_cast<CWaveSoundDSStatic*>(sound.GetImpl());
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(sound.Play(true, 0.0));
  EXPECT_EQ(FirstDifference(Hear(1500), Expected(samples, 0, 1500)), "same");
  vost::dsound::testing::LoseBuffer(player->GetBuffer()->GetInterface(), true);
  EXPECT_EQ(Hear(100), std::vector<short>(200, 0));  // lost: silent
  EXPECT_TRUE(sound.IsPlay());                        // restored and playing again
  EXPECT_EQ(FirstDifference(Hear(1000), Expected(samples, 1500, 1000)), "same");  // on through the loop point

  // A sound that does not loop and had already ended stays over.
  ASSERT_TRUE(sound.Play(false, 0.0));
  Hear(2400);
  vost::dsound::testing::LoseBuffer(player->GetBuffer()->GetInterface(), true);
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_EQ(Hear(500), std::vector<short>(1000, 0));
}

TEST_F(WavePlaybackTest, StreamPlaysThroughTheEndOfANonLoopingFile) {
  const size_t frames = kRate * 7 / 2;  // 3.5 s
  std::vector<short> samples = Pattern(frames, 2, 3);
  CSound sound;
  sound.SetWindow(window.window);
  ASSERT_TRUE(sound.Open(MakeWave("long.wav", samples)));
  ASSERT_TRUE(sound.SetVolume(-300));
  ASSERT_TRUE(sound.SetPan(-2500));
  ASSERT_TRUE(sound.Play(false, 0.0));
  VostWaitForClockSleepers(1, 2000);
  std::vector<short> heard;
  for (int second = 0; second < 3; ++second) {
    std::vector<short> part = Hear(kRate);
    heard.insert(heard.end(), part.begin(), part.end());
    LetThreadRun(1000);
  }
  std::vector<short> tail = Hear(kRate * 7 / 10);
  heard.insert(heard.end(), tail.begin(), tail.end());
  EXPECT_EQ(FirstDifference(Slice(heard, 0, frames), Expected(samples, 0, frames, -300, -2500)), "same");
  EXPECT_EQ(Slice(heard, frames, kRate / 5), std::vector<short>(kRate / 5 * 2, 0));
  for (int poll = 0; poll < 20 && sound.IsPlay(); ++poll) LetThreadRun(10, 50);
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_EQ(sound.GetPosition(), 0.0);
}

TEST_F(WavePlaybackTest, LoopingStreamPausesAndReplaysAtThePositionHeard) {
  const size_t frames = kRate * 3;
  std::vector<short> samples = Pattern(frames, 2, 5);
  CSound sound;
  sound.SetWindow(window.window);
  ASSERT_TRUE(sound.Open(MakeWave("loop-long.wav", samples)));
  ASSERT_TRUE(sound.Play(true, 0.0));
  VostWaitForClockSleepers(1, 2000);
  EXPECT_EQ(FirstDifference(Hear(kRate * 3 / 2), Expected(samples, 0, kRate * 3 / 2)), "same");
  EXPECT_NEAR(sound.GetPosition(), 1.5, 0.001);
  ASSERT_TRUE(sound.Pause());
  EXPECT_TRUE(sound.IsPause());
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_EQ(Hear(1000), std::vector<short>(2000, 0));
  ASSERT_TRUE(sound.Replay());
  VostWaitForClockSleepers(1, 2000);
  std::vector<short> heard = Hear(kRate);
  LetThreadRun(1000);
  std::vector<short> more = Hear(kRate);
  heard.insert(heard.end(), more.begin(), more.end());
  EXPECT_EQ(FirstDifference(heard, Expected(samples, kRate * 3 / 2, kRate * 2)), "same");  // on through the loop point
  EXPECT_NEAR(sound.GetPosition(), 0.5, 0.001);  // the file has wrapped: still a place in the file
  EXPECT_TRUE(sound.IsPlay());
  EXPECT_TRUE(sound.Stop());
  EXPECT_FALSE(sound.IsPlay());
}

// A lost ring is rebuilt and the stream goes on from the position heard, whether the loss is
// found by IsPlay or by the streaming thread; a ring that stays lost is given up, not retried
// without end.
TEST_F(WavePlaybackTest, StreamRecoversALostRingAtThePositionHeard) {
  const size_t frames = kRate * 3;
  std::vector<short> samples = Pattern(frames, 2, 7);
  CWaveSoundDS sound(CDirectSoundManager::GetInstance()->Find(window.window));
  CWaveSoundDSStream* stream = PlayLoopingStream(sound, "lose.wav", samples);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(FirstDifference(Hear(kRate / 2), Expected(samples, 0, kRate / 2)), "same");

  vost::dsound::testing::LoseBuffer(stream->GetBuffer()->GetInterface(), false);
  EXPECT_TRUE(sound.IsPlay());  // restored and started again
  VostWaitForClockSleepers(1, 2000);
  EXPECT_EQ(FirstDifference(Hear(kRate / 2), Expected(samples, kRate / 2, kRate / 2)), "same");

  vost::dsound::testing::LoseBuffer(stream->GetBuffer()->GetInterface(), false);
  LetThreadRun(1000);  // the thread's refill finds the loss and starts over
  EXPECT_EQ(FirstDifference(Hear(kRate / 2), Expected(samples, kRate, kRate / 2)), "same");
  EXPECT_TRUE(sound.IsPlay());
  EXPECT_TRUE(sound.Stop());
}

// The streaming thread comes late and the play cursor overtakes the data written: the ring must
// not play what it held before. The thread takes this as a loss and starts over, so after the
// silence of the underrun the file plays on from where its reading had got to.
TEST_F(WavePlaybackTest, StreamUnderrunGoesOnFromTheFilePositionWithoutOldSamples) {
  const size_t frames = kRate * 6;
  std::vector<short> samples = Pattern(frames, 2, 9);
  CWaveSoundDS sound(CDirectSoundManager::GetInstance()->Find(window.window));
  ASSERT_TRUE(sound.Open(MakeWave("underrun.wav", samples)));
  ASSERT_TRUE(sound.Play(false, 0.0));
  VostWaitForClockSleepers(1, 2000);
  // Two and a half seconds pass without the thread: two seconds of data, then the zeroed ring.
  std::vector<short> heard = Hear(kRate * 5 / 2);
  const size_t written = kRate * 2 + kRate / 100;  // from the write cursor, 10 ms ahead
  EXPECT_EQ(FirstDifference(Slice(heard, 0, kRate * 2), Expected(samples, 0, kRate * 2)), "same");
  EXPECT_EQ(Slice(heard, written, kRate * 5 / 2 - written), std::vector<short>((kRate * 5 / 2 - written) * 2, 0));
  LetThreadRun(1000);
  heard = Hear(kRate * 2);
  size_t gap = 0;
  while (gap < kRate && heard[gap * 2] == 0 && heard[gap * 2 + 1] == 0) ++gap;
  EXPECT_LE(gap, kRate / 50) << "silence after the underrun";
  // The file had been read up to two seconds: it goes on from there, and nothing older is heard.
  EXPECT_EQ(FirstDifference(Slice(heard, gap, kRate), Expected(samples, kRate * 2, kRate)), "same");
  EXPECT_TRUE(sound.IsPlay());
  EXPECT_TRUE(sound.Stop());
}

// Stop and Pause ask IsPlay, which restores a lost ring first: the stream is left with a ring
// that works, and Replay goes on from the position heard.
TEST_F(WavePlaybackTest, StreamStopAndPauseRestoreALostRing) {
  const size_t frames = kRate * 4;
  std::vector<short> samples = Pattern(frames, 2, 11);
  CWaveSoundDS sound(CDirectSoundManager::GetInstance()->Find(window.window));
  CWaveSoundDSStream* stream = PlayLoopingStream(sound, "stop-lost.wav", samples);
  ASSERT_NE(stream, nullptr);
  DWORD status = 0;
  Hear(kRate / 2);
  vost::dsound::testing::LoseBuffer(stream->GetBuffer()->GetInterface(), false);
  EXPECT_TRUE(sound.Pause());
  EXPECT_EQ(stream->GetBuffer()->GetStatus(&status), 1) << "still lost after Pause";
  EXPECT_TRUE(sound.IsPause());
  ASSERT_TRUE(sound.Replay());
  VostWaitForClockSleepers(1, 2000);
  EXPECT_EQ(FirstDifference(Hear(kRate / 2), Expected(samples, kRate / 2, kRate / 2)), "same");

  vost::dsound::testing::LoseBuffer(stream->GetBuffer()->GetInterface(), false);
  EXPECT_TRUE(sound.Stop());
  EXPECT_EQ(stream->GetBuffer()->GetStatus(&status), 1) << "still lost after Stop";
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_EQ(Hear(100), std::vector<short>(200, 0));
}

// Each start-up of the streaming thread finds its new ring lost: after five the thread gives up
// and the stream stays stopped. On the real clock, since Play waits for the thread in real time.
TEST(StreamLosses, AStreamLostAtEveryStartUpGivesUpAfterTheFifth) {
  TempFolder folder;
  DeviceWindow window(11);
  std::vector<short> samples = Pattern(kRate * 3, 2);
  WriteWave(folder.Path("l.wav"), Pcm16(kRate, 2), samples.data(), DWORD(samples.size() * 2));
  CWaveSoundDS sound(CDirectSoundManager::GetInstance()->Find(window.window));
  ASSERT_TRUE(sound.Open(folder.Path("l.wav")));
  vost::dsound::testing::LoseAtNextPlays(6);
  sound.Play(true, 0.0);
  for (int i = 0; i < 200 && sound.IsPlay(); ++i) Sleep(10);
  EXPECT_FALSE(sound.IsPlay());
  EXPECT_EQ(vost::dsound::testing::PlayLossesLeft(), 1);
  vost::dsound::testing::LoseAtNextPlays(0);
}

}  // namespace
