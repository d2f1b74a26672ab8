/*
 * Tests the DirectSound device, its manager and the buffer wrapper against a simulated driver that
 * can be told to refuse cooperative levels, report hardware buffers or lose a buffer. Those
 * settings are global to the process, so each test sets them before a device is built and puts
 * them back afterwards.
 */
#include "sdk/sound/DirectSoundBuffer.h"
#include "sdk/sound/tests/SoundTestSupport.h"

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundTesting;

namespace {

// The manager finds a device by its window handle, and the device lives as long as the window's
// frame: once the frame is reset, Find returns null.
TEST(DirectSoundManager, OneDevicePerWindow) {
  DeviceWindow window(1);
  CDirectSoundManager* manager = CDirectSoundManager::GetInstance();
  CDirectSound* device = manager->Find(window.window);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->initialized);
  EXPECT_NE(device->GetPrimaryBuffer(), nullptr);
  EXPECT_FALSE(manager->Initialize(window.window));  // a second device is refused
  EXPECT_EQ(manager->Find(window.window), device);
  manager->Finalize(Window(99));  // a window without a device: nothing happens
  EXPECT_EQ(manager->Find(Window(2)), nullptr);
  window.frame.reset();
  EXPECT_EQ(manager->Find(window.window), nullptr);
}

// The refusal covers only the building of the device. Without the priority level there is no
// primary buffer, yet the device counts as initialized and secondary buffers can still be created.
TEST(DirectSoundManager, RefusedPriorityLevelFallsBackToNormalWithoutPrimaryBuffer) {
  vost::dsound::testing::RefuseCooperativeLevel(DSSCL_PRIORITY);
  DeviceWindow window(3);
  vost::dsound::testing::AllowCooperativeLevels();
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(window.window);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->initialized);
  EXPECT_EQ(device->GetPrimaryBuffer(), nullptr);
  CDirectSoundBuffer buffer(device);
  WAVEFORMATEX format = SoundFixtures::Pcm16(44100, 2);
  EXPECT_TRUE(buffer.Create(&format, 4096, false));
}

// The device is built directly rather than through the manager, so the failed object itself can be
// examined.
TEST(DirectSoundManager, BothLevelsRefusedLeaveNoDevice) {
  vost::dsound::testing::RefuseCooperativeLevel(DSSCL_PRIORITY);
  vost::dsound::testing::RefuseCooperativeLevel(DSSCL_NORMAL);
  vost::dsound::testing::UseVirtualClock(true);
  CDirectSound device(Window(4));
  vost::dsound::testing::UseVirtualClock(false);
  vost::dsound::testing::AllowCooperativeLevels();
  EXPECT_FALSE(device.initialized);
  EXPECT_EQ(device.GetDirectSound(), nullptr);
}

// The cases sit on both sides of the limit: 16 buffers still mean software, 17 mean hardware.
TEST(DirectSoundManager, HardwareMixingNeedsSeventeenBuffers) {
  struct Case {
    DWORD buffers;
    bool hardware;
  } cases[] = {{0, false}, {16, false}, {17, true}, {64, true}};
  // The window goes out of scope on each pass, which frees handle 5 for the next device; a second
  // device on a live window would be refused.
  for (const Case& c : cases) {
    vost::dsound::testing::SetHardwareMixingBuffers(c.buffers);
    DeviceWindow window(5);
    EXPECT_EQ(GetDirectSoundConfig()->hardware, c.hardware) << c.buffers;
  }
  vost::dsound::testing::SetHardwareMixingBuffers(0);
  // A new device works the shared setting out again, so the true left by the 64 buffer case does
  // not stick.
  DeviceWindow window(5);
  EXPECT_FALSE(GetDirectSoundConfig()->hardware);
}

// Results here are three-valued: 1 for success, 0 for failure and -1 for a lost buffer, so a
// caller can tell when Restore is worth trying.
TEST(DirectSoundBufferWrapper, NewBufferIsSilentAndLossIsReportedApart) {
  DeviceWindow window(6);
  CDirectSound* device = CDirectSoundManager::GetInstance()->Find(window.window);
  CDirectSoundBuffer empty(device);
  EXPECT_FALSE(empty.Create(nullptr, 4096, false));
  EXPECT_EQ(empty.Play(false), 0);
  EXPECT_FALSE(empty.SetVolume(-100));

  CDirectSoundBuffer buffer(device);
  WAVEFORMATEX format = SoundFixtures::Pcm16(22050, 1);
  ASSERT_TRUE(buffer.Create(&format, 1000, true));
  EXPECT_NE(buffer.GetNotify(), nullptr);
  void* part = nullptr;
  DWORD bytes = 0;
  // Locking all 1000 bytes from offset 0 does not wrap, so one part covers the whole buffer and no
  // second one is asked for.
  ASSERT_EQ(buffer.Lock(0, 1000, &part, &bytes, nullptr, nullptr), 1);
  EXPECT_TRUE(std::all_of(static_cast<BYTE*>(part), static_cast<BYTE*>(part) + bytes, [](BYTE b) { return b == 0; }));
  EXPECT_TRUE(buffer.Unlock(part, bytes, nullptr, 0));
  WAVEFORMATEX read{};
  ASSERT_TRUE(buffer.GetFormat(&read));
  EXPECT_EQ(read.nSamplesPerSec, 22050u);
  EXPECT_TRUE(buffer.SetPan(-300));  // pan control is on by default
  EXPECT_FALSE(buffer.SetFrequency(11025));  // frequency control is off by default

  vost::dsound::testing::LoseBuffer(buffer.GetInterface(), true);
  DWORD status = 0;
  EXPECT_EQ(buffer.GetStatus(&status), -1);
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  EXPECT_EQ(buffer.Play(true), -1);
  EXPECT_EQ(buffer.Lock(0, 10, &part, &bytes, nullptr, nullptr), -1);
  EXPECT_EQ(buffer.Restore(), 1);
  EXPECT_EQ(buffer.Play(true), 1);
  // A released buffer answers 0 like one never created, not -1.
  buffer.Release();
  EXPECT_EQ(buffer.GetStatus(&status), 0);
}

}  // namespace
