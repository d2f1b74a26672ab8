// BMP and .alp files made by the tests, in a fresh temporary folder.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win32/Windows.h"

namespace bmpfixture {

struct Pixel {
  BYTE b, g, r, x;
};

// rows[y] is picture row y from the top.
inline std::vector<BYTE> MakeBmp(const std::vector<std::vector<Pixel>>& rows, int bitCount,
                                 bool topDown = false, DWORD headerSize = 40) {
  const LONG width = static_cast<LONG>(rows[0].size()), height = static_cast<LONG>(rows.size());
  const int bytes = bitCount / 8;
  const size_t pitch = (static_cast<size_t>(width) * bytes + 3) & ~size_t(3);
  const size_t palette = bitCount == 8 ? 1024 : 0;
  std::vector<BYTE> file(14 + headerSize + palette + pitch * height, 0);
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(file.size()), 0, 0,
                      static_cast<DWORD>(14 + headerSize + palette)};
  BITMAPINFOHEADER ih{headerSize, width, topDown ? -height : height, 1, static_cast<WORD>(bitCount),
                      BI_RGB, static_cast<DWORD>(pitch * height), 0, 0, 0, 0};
  std::memcpy(file.data(), &fh, 14);
  std::memcpy(file.data() + 14, &ih, 40);
  BYTE* pal = file.data() + 14 + headerSize;
  BYTE* bits = pal + palette;
  int nextIndex = 0;
  for (LONG y = 0; y < height; ++y) {
    BYTE* row = bits + pitch * static_cast<size_t>(topDown ? y : height - 1 - y);
    for (LONG x = 0; x < width; ++x) {
      const Pixel& p = rows[y][x];
      if (bitCount == 8) {
        // Each pixel gets its own palette entry, in reading order.
        BYTE* entry = pal + nextIndex * 4;
        entry[0] = p.b, entry[1] = p.g, entry[2] = p.r;
        row[x] = static_cast<BYTE>(nextIndex++);
      } else {
        std::memcpy(row + x * bytes, &p, static_cast<size_t>(bytes));
      }
    }
  }
  return file;
}

class Folder {
 public:
  Folder() {
    static int serial = 0;
    m_Path = std::filesystem::temp_directory_path() /
            ("vost-g2d-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(m_Path);
  }
  ~Folder() { std::filesystem::remove_all(m_Path); }
  std::string Write(const std::string& name, const std::vector<BYTE>& bytes) const {
    const std::string p = (m_Path / name).string();
    FILE* f = std::fopen(p.c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }
  std::string Path(const std::string& name) const { return (m_Path / name).string(); }

 private:
  std::filesystem::path m_Path;
};

}  // namespace bmpfixture
