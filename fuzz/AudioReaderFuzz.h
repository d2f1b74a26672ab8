// A sound file from anywhere through one of the readers, from a scratch file as the game opens
// its sounds: opened or refused; when opened, its format and length asked, read to the end in
// uneven pieces, positioned and read looping. Every count a read gives stays within what was asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/ScratchPath.h"
#include "platform/win32/kernel/Paths.h"
#include "platform/win32/WinTypes.h"

namespace fuzzing {

constexpr uint32_t kMostBytesRead = 1 << 20;  // a long stream is read this far

template <class Reader>
int ReadSoundFile(const uint8_t* data, size_t size, const char* extension) {
  static const std::string path = ScratchPath("audio-scratch", extension);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Reader reader;
  if (!reader.Open(vost::kernel::WindowsPathOf(path))) return 0;
  if (!reader.GetFormat()) std::abort();
  const double length = reader.GetLength();
  std::vector<uint8_t> buffer(4099);
  uint32_t total = 0;
  for (DWORD piece = 1; total < kMostBytesRead; piece = piece * 3 % 4099 + 1) {
    int ended = 0;
    const DWORD got = reader.Read(buffer.data(), piece, false, &ended);
    if (got > piece) std::abort();
    total += got;
    if (ended || got == 0) break;
  }
  reader.SetPosition(length / 2);
  for (int i = 0; i < 3; ++i)
    if (reader.Read(buffer.data(), DWORD(buffer.size()), true, nullptr) > buffer.size()) std::abort();
  reader.GetPosition();
  reader.Close();
  return 0;
}

}  // namespace fuzzing
