// Writes 8-bit RGB pictures as PNG files, so rendered samples can be looked at.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pngwriter {

// rgb holds width x height pixels of red, green, blue bytes, top row first.
inline bool WriteRgb(const std::string& path, int width, int height, const std::vector<unsigned char>& rgb) {
  // Each row is one filter byte followed by its pixels, 1 + 3 * width bytes, so a 2 x 2 picture
  // takes 14.
  std::vector<unsigned char> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rgb.begin() + y * width * 3, rgb.begin() + (y + 1) * width * 3);
  }
  // compress reads the buffer size from packedSize and stores the real length there, hence the
  // resize afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> packed(packedSize);
  // The file is not open yet, so a failed compression leaves an existing one untouched.
  if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) return false;
  packed.resize(packedSize);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto be32 = [](std::vector<unsigned char>& out, unsigned v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
  };
  // The length counts the data alone, while the CRC covers type and data and so starts after the
  // four length bytes.
  auto chunk = [&](const char* type, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> out;
    be32(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, static_cast<unsigned>(crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4))));
    std::fwrite(out.data(), 1, out.size(), f);
  };
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::fwrite(signature, 1, 8, f);
  std::vector<unsigned char> header;
  be32(header, static_cast<unsigned>(width));
  be32(header, static_cast<unsigned>(height));
  // 8 bits a sample, colour type 2 for RGB, then the standard compression and filter methods and
  // no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return std::fclose(f) == 0;
}

}  // namespace pngwriter
