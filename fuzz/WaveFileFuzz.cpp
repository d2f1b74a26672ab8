// RIFF WAVE files from anywhere through the WAVE reader (see AudioReaderFuzz.h).
#include "fuzz/AudioReaderFuzz.h"
#include "sdk/sound/AudioFileWAVE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::ReadSoundFile<VostGameSDK4th::Base::Sound::CAudioFileWAVE>(data, size, ".wav");
}
