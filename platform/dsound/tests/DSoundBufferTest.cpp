/*
 * Plays small buffers on a virtual device and compares the output with values worked out
 * beforehand. VirtualDevice hands out buffers filled with the given samples, and after Play each
 * AdvanceVirtualClock(n) returns the next n stereo frames as 2n shorts, left at even indexes and
 * right at odd ones. The exact samples and cursors expected here rely on playback moving by just
 * those calls. Every buffer is released before its device leaves scope.
 */
#include "platform/dsound/tests/DSoundTestSupport.h"

#include <cmath>

namespace {

// Neighbouring samples differ, so output that is shifted by a sample or has its channels swapped
// fails the comparison.
std::vector<short> Ramp(size_t count, int from, int stride) {
  std::vector<short> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = short(from + int(i) * stride);
  return samples;
}

// Works out the expected sample apart from the mixer: 12000 at -600 is 12000 * 0.5012, rounded to
// 6014. At -10000 and below it is plain silence, as in the mixer.
short Scaled(int sample, double hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= -10000) return 0;
  return short(std::nearbyint(sample * std::pow(10.0, hundredthsOfDecibel / 2000.0)));
}

TEST(DirectSoundBuffer, NewBufferIsSilentAndAStereoBufferPlaysSampleForSample) {
  VirtualDevice device;
  std::vector<short> samples = Ramp(200, -5000, 37);  // 100 stereo frames
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 400);
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(10), std::vector<short>(20, 0));  // not playing yet

  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  std::vector<short> out = vost::dsound::testing::AdvanceVirtualClock(150);
  // With volume and pan untouched both gains are exactly 1, so the samples must come back
  // unchanged, not merely close.
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin()));
  // The 100 frames fill the first 200 shorts; the other 50 frames asked for must be silence, not a
  // repeat or leftovers.
  EXPECT_TRUE(std::all_of(out.begin() + 200, out.end(), [](short s) { return s == 0; }));
  DWORD status = 1;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);  // a buffer that does not loop stops at its end
  buffer->Release();
}

TEST(DirectSoundBuffer, LoopingBufferWrapsAndReportsLooping) {
  VirtualDevice device;
  std::vector<short> samples = Ramp(20, 100, 100);  // 10 mono... stereo frames
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 40);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<short> out = vost::dsound::testing::AdvanceVirtualClock(25);
  // 25 frames run through the ten-frame buffer two and a half times, so the wrap is crossed twice
  // within a single request.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], samples[i % samples.size()]) << i;
  DWORD status = 0, play = 0, write = 0;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  buffer->GetCurrentPosition(&play, &write);
  // 25 frames modulo 10 leave the cursor at frame 5, and positions are in bytes, 4 to a stereo
  // 16-bit frame.
  EXPECT_EQ(play, 5u * 4);
  buffer->Release();
}

struct GainCase {
  LONG volume;
  LONG pan;
};

// Volume attenuates both channels by v/100 dB; a pan attenuates the far channel only.
TEST(DirectSoundBuffer, VolumeAndPanFollowDecibelScale) {
  // The last case drives the sum below the scale: left gets -6000 - 5000 = -11000 and falls
  // silent, while right stays at -6000 and gives 12000 * 0.001 = 12.
  const GainCase cases[] = {{0, 0}, {-600, 0}, {-2000, 0}, {0, 1500}, {0, -1500}, {-300, 4000},
                            {0, 10000}, {0, -10000}, {-10000, 0}, {-6000, 5000}};
  VirtualDevice device;
  const short level = 12000;
  // A constant level makes the result independent of the play position, so the buffer can keep
  // looping from case to case while only the gains change.
  std::vector<short> samples(64, level);  // mono
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 1, 16), samples.data(), 128);
  for (const GainCase& c : cases) {
    ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<short> out = vost::dsound::testing::AdvanceVirtualClock(4);
    EXPECT_EQ(out[0], Scaled(level, c.volume - std::max<LONG>(c.pan, 0))) << c.volume << " " << c.pan;
    EXPECT_EQ(out[1], Scaled(level, c.volume + std::min<LONG>(c.pan, 0))) << c.volume << " " << c.pan;
    LONG volume = 1, pan = 1;
    buffer->GetVolume(&volume);
    buffer->GetPan(&pan);
    // The getters return the values as they were set, even where volume and pan together fall
    // below the bottom of the scale.
    EXPECT_EQ(volume, c.volume);
    EXPECT_EQ(pan, c.pan);
  }
  buffer->Release();
}

TEST(DirectSoundBuffer, PrimaryVolumeScalesTheWholeMix) {
  VirtualDevice device;
  // A primary buffer is described without size or format; of the controls, only volume is asked
  // for here.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr, {}};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  std::vector<short> samples(8, 8000);
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 16);
  ASSERT_EQ(primary->SetVolume(-600), DS_OK);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(1)[0], Scaled(8000, -600));
  // Pan was not asked for at creation, so even the neutral value 0 is refused.
  EXPECT_EQ(primary->SetPan(0), DSERR_CONTROLUNAVAIL);
  buffer->Release();
  primary->Release();
}

TEST(DirectSoundBuffer, BuffersAddUpAndClip) {
  VirtualDevice device;
  std::vector<short> loud(8, 30000), soft(8, -1000);
  IDirectSoundBuffer* a = device.Buffer(PcmFormat(44100, 2, 16), loud.data(), 16);
  IDirectSoundBuffer* b = device.Buffer(PcmFormat(44100, 2, 16), loud.data(), 16);
  IDirectSoundBuffer* c = device.Buffer(PcmFormat(44100, 2, 16), soft.data(), 16);
  c->Play(0, 0, DSBPLAY_LOOPING);
  a->Play(0, 0, DSBPLAY_LOOPING);
  // 30000 - 1000: the negative buffer pulls the sum down, with no averaging by the number of
  // buffers.
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(1)[0], 29000);
  b->Play(0, 0, DSBPLAY_LOOPING);
  // The second loud buffer brings the sum to 59000, which must stop at the 16-bit maximum instead
  // of wrapping to a negative sample.
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(1)[0], 32767);
  a->Release();
  b->Release();
  c->Release();
}

TEST(DirectSoundBuffer, FrequencyResamplesLinearly) {
  VirtualDevice device;
  std::vector<short> samples = {0, 1000, 3000, 3000, -2000, 0, 0, 0};  // mono
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(22050, 1, 16), samples.data(), 16);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  std::vector<short> out = vost::dsound::testing::AdvanceVirtualClock(8);
  // At half the output rate, every second output frame falls midway between two samples: 500 lies
  // between 0 and 1000, and the last 500 between 3000 and -2000.
  const short expected[] = {0, 500, 1000, 2000, 3000, 3000, 3000, 500};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_EQ(out[2 * i + 1], expected[i]) << i;
  }
  // Doubling the frequency plays one source frame per output frame... twice as fast.
  ASSERT_EQ(buffer->SetFrequency(88200), DS_OK);
  // The first part stopped at source frame 4 of 8, so the cursor has to be put back for the
  // expected values to start at sample 0.
  buffer->SetCurrentPosition(0);
  buffer->Play(0, 0, 0);
  out = vost::dsound::testing::AdvanceVirtualClock(3);
  EXPECT_EQ(out[0], 0);
  // 88200 Hz steps two source frames at a time, so the three output frames are samples 0, 2 and 4,
  // with nothing to interpolate.
  EXPECT_EQ(out[2], 3000);
  EXPECT_EQ(out[4], -2000);
  DWORD frequency = 0;
  // The special value returns the buffer to the rate of the format it was created with, undoing
  // the 88200 set above.
  ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  buffer->GetFrequency(&frequency);
  EXPECT_EQ(frequency, 22050u);
  buffer->Release();
}

TEST(DirectSoundBuffer, EightBitSamplesAreUnsigned) {
  VirtualDevice device;
  const BYTE samples[] = {128, 255, 0, 192};
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 1, 8), samples, 4);
  buffer->Play(0, 0, 0);
  std::vector<short> out = vost::dsound::testing::AdvanceVirtualClock(4);
  EXPECT_EQ(out[0], 0);
  // The scale is not symmetric: 255 lies 127 above the midpoint and 0 lies 128 below it, so only
  // the negative side reaches the full 16-bit range.
  EXPECT_EQ(out[2], 127 * 256);
  EXPECT_EQ(out[4], -128 * 256);
  EXPECT_EQ(out[6], 64 * 256);
  buffer->Release();
}

TEST(DirectSoundBuffer, ControlsNotAskedForAreUnavailableAndRangesChecked) {
  VirtualDevice device;
  std::vector<short> samples(8);
  // The last argument holds the control flags; with none, the setters below are refused although
  // their values are in range.
  IDirectSoundBuffer* bare = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 16, 0);
  LONG value = 0;
  DWORD frequency = 0;
  EXPECT_EQ(bare->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(bare->GetVolume(&value), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(bare->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(bare->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(bare->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(bare->SetFormat(nullptr), DSERR_INVALIDCALL);
  IDirectSoundNotify* notify = nullptr;
  // The notify interface is a control too: it is handed out below only for the buffer created with
  // DSBCAPS_CTRLPOSITIONNOTIFY.
  EXPECT_EQ(bare->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), E_NOINTERFACE);
  bare->Release();

  IDirectSoundBuffer* full = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 16,
                                           DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY |
                                               DSBCAPS_CTRLPOSITIONNOTIFY);
  // Each value in this group lies just outside its range: volume -10000 to 0, pan up to 10000,
  // frequency 100 to 200000, position below the 16 bytes of the buffer.
  EXPECT_EQ(full->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetFrequency(200001), DSERR_INVALIDPARAM);
  EXPECT_EQ(full->SetCurrentPosition(16), DSERR_INVALIDPARAM);
  // The first argument of Play is reserved and must be zero.
  EXPECT_EQ(full->Play(1, 0, 0), DSERR_INVALIDPARAM);
  ASSERT_EQ(full->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)), S_OK);
  // QueryInterface added a reference, which has to be given back apart from the buffer's own.
  notify->Release();
  WAVEFORMATEX format{};
  DWORD written = 0;
  ASSERT_EQ(full->GetFormat(&format, 18, &written), DS_OK);
  EXPECT_EQ(written, 18u);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  full->Release();
}

TEST(DirectSoundBuffer, LockSplitsAroundTheEndAndUnlockChecksTheRegions) {
  VirtualDevice device;
  std::vector<short> samples(100);
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 200);
  void *p1 = nullptr, *p2 = nullptr;
  DWORD b1 = 0, b2 = 0;
  // 160 + 100 passes the end of the 200-byte buffer, so 40 bytes come from its tail and the other
  // 60 from its start.
  ASSERT_EQ(buffer->Lock(160, 100, &p1, &b1, &p2, &b2, 0), DS_OK);
  EXPECT_EQ(b1, 40u);
  EXPECT_EQ(b2, 60u);
  // A refused Unlock leaves the lock standing: after two bad attempts the right regions are still
  // accepted below.
  EXPECT_EQ(buffer->Unlock(p1, b1 + 1, p2, b2), DSERR_INVALIDPARAM) << "more than the first part";
  EXPECT_EQ(buffer->Unlock(p1, b1, static_cast<BYTE*>(p2) + 1, b2 - 1), DSERR_INVALIDPARAM) << "not its second part";
  std::memset(p1, 0x11, b1);
  std::memset(p2, 0x22, b2);
  EXPECT_EQ(buffer->Unlock(p1, b1, p2, b2), DS_OK);
  EXPECT_EQ(buffer->Unlock(p1, b1, p2, b2), DSERR_INVALIDPARAM) << "unlocked twice";
  BYTE elsewhere[4];
  EXPECT_EQ(buffer->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);
  // What was written through the parts is in the buffer at 160 to its end and from its start.
  ASSERT_EQ(buffer->Lock(0, 200, &p1, &b1, nullptr, nullptr, 0), DS_OK);
  const BYTE* all = static_cast<const BYTE*>(p1);
  // The offsets are the first and last byte of each stretch, so a part that is one byte too long
  // or short shows. Bytes 60 to 159 were never locked and keep their zeros.
  for (const auto& [at, value] : {std::pair{0, 0x22}, {59, 0x22}, {60, 0}, {159, 0}, {160, 0x11}, {199, 0x11}})
    EXPECT_EQ(all[at], value) << at;
  EXPECT_EQ(buffer->Unlock(p1, b1, nullptr, 0), DS_OK);

  // The whole buffer is the longest lock, an offset must lie before the end, and a lock of no
  // bytes is refused.
  struct { DWORD offset, bytes; HRESULT expected; } cases[] = {
      {0, 200, DS_OK}, {0, 201, DSERR_INVALIDPARAM}, {200, 4, DSERR_INVALIDPARAM}, {0, 0, DSERR_INVALIDPARAM}};
  // The lock granted to the first case is not given back, and the one after the loop still
  // succeeds: an open lock does not block another.
  for (auto& c : cases) EXPECT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &b1, &p2, &b2, 0), c.expected) << c.offset;
  // Without a second part a wrapping lock is cut at the end.
  ASSERT_EQ(buffer->Lock(160, 100, &p1, &b1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(b1, 40u);
  buffer->Release();
}

// A playing buffer written where it plays (a ring that ran dry): the mixer hears the new
// samples once they are unlocked, never half-written ones.
TEST(DirectSoundBuffer, WhatALockWritesIsHeardOnceUnlocked) {
  VirtualDevice device;
  std::vector<short> silence(20);
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), silence.data(), 40);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  void* part = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(buffer->Lock(0, 40, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  std::vector<short> tone(20, 8000);
  std::memcpy(part, tone.data(), bytes);
  // Ten frames are one full pass, so no part of the new tone leaks out while the lock is open.
  // Playback goes on with the old samples instead of stopping.
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(10), std::vector<short>(20, 0));
  ASSERT_EQ(buffer->Unlock(part, bytes, nullptr, 0), DS_OK);
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(10), tone);
  buffer->Release();
}

TEST(DirectSoundBuffer, WriteCursorRunsAheadOfThePlayCursor) {
  VirtualDevice device;
  std::vector<short> samples(44100 * 2);
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 44100 * 4);
  DWORD play = 1, write = 1;
  buffer->GetCurrentPosition(&play, &write);
  // While the buffer is stopped the write cursor has no lead; both cursors stand together.
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  // Byte 176398 lies inside the last frame, so the position moves back to that frame's start at
  // 176396.
  ASSERT_EQ(buffer->SetCurrentPosition(44100 * 4 - 2), DS_OK);  // cut to a whole frame
  buffer->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 44100u * 4 - 4);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  vost::dsound::testing::AdvanceVirtualClock(2);
  buffer->GetCurrentPosition(&play, &write);
  // Playback begins on the last frame, so two frames take the cursor over the end and on to frame
  // 1, byte 4.
  EXPECT_EQ(play, 4u);
  // During playback the write cursor leads by 441 frames, which is 10 ms at 44100 Hz.
  EXPECT_EQ(write, 4u + 441 * 4);
  buffer->Release();
}

TEST(DirectSoundBuffer, LostBufferRefusesUntilRestored) {
  VirtualDevice device;
  std::vector<short> samples(8, 500);
  IDirectSoundBuffer* buffer = device.Buffer(PcmFormat(44100, 2, 16), samples.data(), 16);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  // The second argument says whether Restore will succeed: true here, false in the second half of
  // the test.
  vost::dsound::testing::LoseBuffer(buffer, true);
  DWORD status = 0;
  buffer->GetStatus(&status);
  // Compared as a whole, so the loss must also have cleared the playing and looping bits.
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(2)[0], 0);
  void* part = nullptr;
  DWORD bytes = 0;
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Lock(0, 16, &part, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Restore(), DS_OK);
  EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Restore brings back an empty buffer, so a caller has to write its samples again before
  // playing.
  EXPECT_EQ(vost::dsound::testing::AdvanceVirtualClock(2)[0], 0);  // the memory went with the loss

  vost::dsound::testing::LoseBuffer(buffer, false);
  EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
  // Asked twice to show that the refusal lasts and is not used up by the first attempt.
  EXPECT_EQ(buffer->Restore(), DSERR_BUFFERLOST);
  buffer->Release();
}

}  // namespace
