// Ogg Vorbis files from anywhere through the Ogg reader (see AudioReaderFuzz.h).
#include "fuzz/AudioReaderFuzz.h"
#include "sdk/sound/AudioFileOGG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzing::ReadSoundFile<VostGameSDK4th::Base::Sound::CAudioFileOGG>(data, size, ".ogg");
}
