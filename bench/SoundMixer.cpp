// Cost of the DirectSound mixer: N playing buffers mixed into the 44.1 kHz stereo output.
// "core_share" is the share of one core that one second of audio costs (1m = 0.1%).
#include "platform/dsound/DSound.h"
#include "platform/dsound/DSoundTesting.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kBlockFrames = 1024;  // one audio callback

IDirectSoundBuffer* MakeBuffer(IDirectSound* device, DWORD rate, WORD channels, int index) {
  WORD align = WORD(channels * 2);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                    rate * align * 3, 0, &format, {}};
  IDirectSoundBuffer* buffer = nullptr;
  device->CreateSoundBuffer(&desc, &buffer, nullptr);
  void* part = nullptr;
  DWORD bytes = 0;
  buffer->Lock(0, desc.dwBufferBytes, &part, &bytes, nullptr, nullptr, 0);
  short* samples = static_cast<short*>(part);
  for (DWORD i = 0; i < bytes / 2; ++i) samples[i] = short((i * 7919 + index * 131) % 20000 - 10000);
  buffer->Unlock(part, bytes, nullptr, 0);
  buffer->SetVolume(-300 * (index % 5));
  buffer->SetPan(1000 * (index % 7) - 3000);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  return buffer;
}

// range(0): buffers; range(1): 1 when every buffer needs resampling (22050 Hz mono), else
// 44.1 kHz stereo played sample for sample.
void BM_MixBuffers(benchmark::State& state) {
  vost::dsound::testing::UseVirtualClock(true);
  IDirectSound* device = nullptr;
  DirectSoundCreate(nullptr, &device, nullptr);
  vost::dsound::testing::UseVirtualClock(false);
  device->SetCooperativeLevel(reinterpret_cast<HWND>(intptr_t(1)), DSSCL_PRIORITY);
  const bool resample = state.range(1) != 0;
  std::vector<IDirectSoundBuffer*> buffers;
  for (int i = 0; i < state.range(0); ++i)
    buffers.push_back(MakeBuffer(device, resample ? 22050 : 44100, resample ? 1 : 2, i));
  for (auto _ : state) benchmark::DoNotOptimize(vost::dsound::testing::AdvanceVirtualClock(kBlockFrames));
  state.counters["core_share"] = benchmark::Counter(
      double(kBlockFrames) / 44100, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (IDirectSoundBuffer* buffer : buffers) buffer->Release();
  device->Release();
}
BENCHMARK(BM_MixBuffers)->ArgsProduct({{1, 8, 32}, {0, 1}});

}  // namespace
