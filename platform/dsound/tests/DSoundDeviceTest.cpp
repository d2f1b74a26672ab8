/*
 * Checks which calls the device takes in which state, which cooperative levels and buffer
 * descriptions it accepts, and that mixed sound reaches an SDL output. Five tests run on the
 * virtual clock, which must be switched on before a device is initialised and is switched off
 * straight afterwards so that it does not carry over to other devices. The last two open a real
 * SDL driver that pulls the mix by itself, so they poll with a time limit instead of advancing a
 * clock.
 */
#include "platform/dsound/tests/DSoundTestSupport.h"
#include "platform/win32/Windows.h"
#include "testsupport/ScratchFolder.h"

#include <algorithm>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

TEST(DirectSoundDevice, UninitialisedObjectRefusesUntilInitialised) {
  IDirectSound* device = nullptr;
  // Creation through COM yields an object that still needs Initialize, whereas the other tests get
  // theirs ready for use from DirectSoundCreate or VirtualDevice.
  ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectSound,
                             reinterpret_cast<void**>(&device)),
            S_OK);
  DSCAPS caps{};
  caps.dwSize = DSCAPS_SIZE;
  EXPECT_EQ(device->GetCaps(&caps), DSERR_UNINITIALIZED);
  EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_NORMAL), DSERR_UNINITIALIZED);
  vost::dsound::testing::UseVirtualClock(true);
  EXPECT_EQ(device->Initialize(nullptr), DS_OK);
  vost::dsound::testing::UseVirtualClock(false);
  // The second attempt is refused without harming the first: GetCaps works right after it.
  EXPECT_EQ(device->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
  EXPECT_EQ(device->GetCaps(&caps), DS_OK);
  // The caller states the size of its structure, and a size too small for DSCAPS is refused even
  // on a working device.
  caps.dwSize = 20;
  EXPECT_EQ(device->GetCaps(&caps), DSERR_INVALIDPARAM);
  device->Release();
}

TEST(DirectSoundDevice, CapsReportSoftwareMixingUnlessTestsGiveHardwareBuffers) {
  VirtualDevice device;
  DSCAPS caps{};
  caps.dwSize = DSCAPS_SIZE;
  ASSERT_EQ(device->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwMaxHwMixingAllBuffers, 0u);
  EXPECT_TRUE(caps.dwFlags & DSCAPS_SECONDARY16BIT);
  EXPECT_TRUE(caps.dwFlags & DSCAPS_SECONDARYSTEREO);
  // The count is set after the device exists and still shows in its next GetCaps. It belongs to no
  // single device, so it is set back to 0 at the end for the tests that follow.
  vost::dsound::testing::SetHardwareMixingBuffers(32);
  ASSERT_EQ(device->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwMaxHwMixingAllBuffers, 32u);
  vost::dsound::testing::SetHardwareMixingBuffers(0);
}

TEST(DirectSoundDevice, RefusedCooperativeLevelLeavesTheOthers) {
  VirtualDevice device;
  // Only the named level is refused, which lets a caller fall back from priority to normal as the
  // next two calls do.
  vost::dsound::testing::RefuseCooperativeLevel(DSSCL_PRIORITY);
  EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DSERR_ALLOCATED);
  EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_NORMAL), DS_OK);
  vost::dsound::testing::AllowCooperativeLevels();
  EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
  // 9 is not one of the DSSCL levels.
  EXPECT_EQ(device->SetCooperativeLevel(TestWindow(), 9), DSERR_INVALIDPARAM);

  // At the normal level the primary buffer exists but its format cannot be changed.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr, {}};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  // The same primary buffer accepts the format once the level is raised: the level is looked up at
  // each SetFormat, not fixed when the buffer is created.
  ASSERT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  EXPECT_EQ(primary->Play(0, 0, 0), DSERR_INVALIDPARAM);  // the primary buffer only loops
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  primary->Release();
}

struct CreateCase {
  // Printed when a case fails, since the cases share one loop.
  const char* name;
  DWORD flags;
  DWORD bytes;
  WAVEFORMATEX format;
  bool withFormat;
  HRESULT expected;
};

TEST(DirectSoundDevice, CreateSoundBufferRefusesWhatDirectSoundRefuses) {
  // A valid format from which each variant below departs in one respect, so a refusal can be put
  // down to that respect alone.
  const WAVEFORMATEX pcm = PcmFormat(22050, 2, 16);
  WAVEFORMATEX adpcm = pcm;
  adpcm.wFormatTag = 2;
  WAVEFORMATEX noRate = pcm;
  noRate.nAvgBytesPerSec = 0;
  WAVEFORMATEX badAlign = pcm;
  // Two channels of 16 bits need 4 bytes a frame, so 3 contradicts the other fields.
  badAlign.nBlockAlign = 3;
  WAVEFORMATEX bits24 = PcmFormat(22050, 2, 24);
  WAVEFORMATEX sixChannels = PcmFormat(22050, 6, 16);
  // Two kinds of refusal are told apart: a bad size, flag pair or missing format is an invalid
  // parameter, while a format that is given but cannot be played is a bad format. The two size
  // cases sit on either side of the 4-byte minimum.
  const CreateCase cases[] = {
      {"plain", DSBCAPS_CTRLVOLUME, 4096, pcm, true, DS_OK},
      {"minimum size", 0, DSBSIZE_MIN, pcm, true, DS_OK},
      {"below minimum", 0, 3, pcm, true, DSERR_INVALIDPARAM},
      {"no format", 0, 4096, pcm, false, DSERR_INVALIDPARAM},
      {"not PCM", 0, 4096, adpcm, true, DSERR_BADFORMAT},
      {"no byte rate", 0, 4096, noRate, true, DSERR_BADFORMAT},
      {"bad alignment", 0, 4096, badAlign, true, DSERR_BADFORMAT},
      {"24 bits", 0, 4096, bits24, true, DSERR_BADFORMAT},
      {"six channels", 0, 4096, sixChannels, true, DSERR_BADFORMAT},
      {"both locations", DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE, 4096, pcm, true, DSERR_INVALIDPARAM},
      {"primary with size", DSBCAPS_PRIMARYBUFFER, 4096, pcm, false, DSERR_INVALIDPARAM},
      {"primary with format", DSBCAPS_PRIMARYBUFFER, 0, pcm, true, DSERR_INVALIDPARAM},
  };
  VirtualDevice device;
  for (const CreateCase& c : cases) {
    // The description takes a pointer to a format that is not const, so each case works on its own
    // copy.
    WAVEFORMATEX format = c.format;
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), c.flags, c.bytes, 0, c.withFormat ? &format : nullptr, {}};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected) << c.name;
    // A refusal must also leave the caller's pointer null, so that nobody releases a buffer that
    // was never made.
    EXPECT_EQ(buffer != nullptr, c.expected == DS_OK) << c.name;
    if (buffer) buffer->Release();
  }
}

TEST(DirectSoundDevice, BufferNeedsACooperativeLevelAndNoAggregation) {
  vost::dsound::testing::UseVirtualClock(true);
  IDirectSound* device = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
  vost::dsound::testing::UseVirtualClock(false);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  // Valid in every field, so the first refusal below can only come from the missing cooperative
  // level.
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 4096, 0, &format, {}};
  IDirectSoundBuffer* buffer = nullptr;
  EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_NORMAL), DS_OK);
  // Any outer object asks for aggregation; the device itself merely serves as a pointer that is
  // not null.
  EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, reinterpret_cast<IUnknown*>(device)), DSERR_NOAGGREGATION);
  desc.dwSize = 20;
  EXPECT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer, nullptr);
  device->Release();
}

// The real path: SDL's dummy driver pulls the mix at real time.
TEST(DirectSoundDevice, DummyDriverPlaysAtRealTime) {
  IDirectSound* device = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
  ASSERT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_GETCURRENTPOSITION2, 44100 * 4, 0, &format, {}};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD play = 0;
  // Waits at most two seconds and ends as soon as the cursor moves, so a slow machine does not
  // fail the test. The buffer is never filled, as only its cursor matters.
  for (int i = 0; i < 200 && play == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    buffer->GetCurrentPosition(&play, nullptr);
  }
  EXPECT_GT(play, 0u);
  buffer->Release();
  device->Release();
}

// Through SDL's disk driver the mixed samples end up in the driver's output file.
TEST(DirectSoundDevice, DiskDriverWritesTheMixedSamples) {
  const std::filesystem::path folder = vost::test::MakeScratchFolder("dsound-disk");
  const std::filesystem::path file = folder / "mixed.raw";
  // SDL picks its driver from the environment when audio is opened, so both variables must be set
  // before the device is created.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  IDirectSound* device = nullptr;
  HRESULT created = DirectSoundCreate(nullptr, &device, nullptr);
  // Put back before the result is checked: a failed ASSERT leaves the test at once and would
  // otherwise leave the disk driver to later tests.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(created, DS_OK);
  ASSERT_EQ(device->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
  std::vector<short> samples(4410 * 2);
  // Values run from 1000 to 20999 and are never zero, so the first sample that is not silence
  // marks the start of the buffer in the file.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(1000 + (i * 37) % 20000);
  WAVEFORMATEX format = PcmFormat(44100, 2, 16);
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, DWORD(samples.size() * 2), 0, &format, {}};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
  void* part = nullptr;
  DWORD bytes = 0;
  ASSERT_EQ(buffer->Lock(0, desc.dwBufferBytes, &part, &bytes, nullptr, nullptr, 0), DS_OK);
  std::memcpy(part, samples.data(), bytes);
  buffer->Unlock(part, bytes, nullptr, 0);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  DWORD status = DSBSTATUS_PLAYING;
  // The buffer lasts a tenth of a second; the loop allows about three before it gives up.
  for (int i = 0; i < 300 && (status & DSBSTATUS_PLAYING); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    buffer->GetStatus(&status);
  }
  EXPECT_FALSE(status & DSBSTATUS_PLAYING);
  buffer->Release();
  device->Release();  // closes the output, flushing the file

  std::vector<short> recorded;
  {
    std::ifstream in(file, std::ios::binary);
    short s;
    while (in.read(reinterpret_cast<char*>(&s), 2)) recorded.push_back(s);
  }
  std::filesystem::remove_all(folder);
  // The driver also records the silence before Play, whose length varies from run to run, so the
  // start has to be searched for.
  auto start = std::find_if(recorded.begin(), recorded.end(), [](short s) { return s != 0; });
  // Has to come before the comparison, which would read past the end of a recording that is too
  // short.
  ASSERT_GE(recorded.end() - start, std::ptrdiff_t(samples.size()));
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), start));
}

}  // namespace
