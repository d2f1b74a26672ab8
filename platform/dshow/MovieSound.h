// The sound of a movie file, decoded and converted to the mixer's 44.1 kHz 16-bit stereo.
#pragma once

#include "platform/win32/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace vost::dshow {

class MovieSound {
 public:
  static constexpr DWORD kRate = 44100;
  static constexpr WORD kChannels = 2;

  // The sound of `path`; null when the file has no decodable sound.
  static std::unique_ptr<MovieSound> Open(const std::string& path);
  ~MovieSound();
  MovieSound(const MovieSound&) = delete;
  MovieSound& operator=(const MovieSound&) = delete;

  // The next Read starts at `seconds`.
  void Seek(double seconds);
  // Up to `frames` stereo frames into `out`; fewer only at the end of the decodable sound.
  DWORD Read(short* out, DWORD frames);
  // Reads and drops `frames` frames.
  void Skip(DWORD frames);

 private:
  struct Codec;
  MovieSound();
  // Decodes and converts the next frame into the pending samples; false at the end.
  bool Decode();

  std::unique_ptr<Codec> m_Codec;
  std::vector<short> m_Pending;  // converted, not read yet
  size_t m_PendingAt = 0;        // in samples
  double m_SeekTarget = -1.0;    // the first frame after a seek starts here: earlier samples are dropped
};

}  // namespace vost::dshow
