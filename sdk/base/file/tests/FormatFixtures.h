// The contents of the stored fixtures in tests/data, which the zlib-based writer made: the
// compatibility tests decode those files and compare with these bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/base/file/Archive.h"
#include "sdk/base/file/PakWriter.h"

namespace VostGameSDK4th::Base::File::Fixtures {

// Rows of a picture: smooth gradients with a little noise.
inline std::vector<uint8_t> PictureLike(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    const size_t x = i % 1920, y = i / 1920;
    data[i] = static_cast<uint8_t>((x / 3 + y / 2) + ((state >> 28) & 3));
  }
  return data;
}

inline std::vector<PakFile> ArchiveFiles() {
  const std::string text = "scene 1\r\n\x83\x65\x83\x58\x83\x67 line\r\n";
  std::string script;
  for (int i = 0; i < 200; ++i) script += text;
  return {
      {"readme.txt", {script.begin(), script.end()}},
      {"bg\\pattern.bmp", PictureLike(100000, 7)},
      {"\x83\x65\x83\x58\x83\x67.txt", {'x'}},
  };
}

// A save slot as the game writes one.
struct SavedRecord : ISerialize {
  int number = 1;
  bool flag = true;
  std::string text = "ab";
  std::vector<uint8_t> marks = PictureLike(5000, 11);
  void Serialize(IArchive* a) override {
    a->SerializeInt(number).SerializeBool(flag).SerializeString(text);
    a->SerializeBytes(marks.data(), static_cast<unsigned>(marks.size()));
  }
};

}  // namespace VostGameSDK4th::Base::File::Fixtures
