// Sound files made at test time: WAVE files byte by byte and Ogg Vorbis files through the
// encoder, in a temporary folder of their own.
#pragma once

#include "platform/dsound/DSound.h"

#include <filesystem>
#include <string>
#include <vector>

namespace SoundFixtures {

// A folder removed when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  std::string Path(const std::string& name) const { return (m_Folder / name).string(); }

 private:
  std::filesystem::path m_Folder;
};

WAVEFORMATEX Pcm16(DWORD rate, WORD channels);

// `frames` frames of a recognisable 16-bit pattern.
std::vector<short> Pattern(size_t frames, WORD channels, int seed = 0);

struct WaveLayout {
  DWORD padBeforeData = 0;       // bytes of another chunk before "data" (keep a multiple of 4)
  long declaredExtra = 0;        // added to the true data size in the chunk header
};

// A canonical RIFF WAVE file (44-byte header unless padded).
void WriteWave(const std::string& path, const WAVEFORMATEX& format, const void* data, DWORD bytes,
               WaveLayout layout = {});
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// An Ogg Vorbis file of a sine tone.
void WriteOgg(const std::string& path, WORD channels, DWORD rate, double seconds);

}  // namespace SoundFixtures
