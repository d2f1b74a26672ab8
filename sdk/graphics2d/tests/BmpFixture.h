// BMP and .alp files made by the tests, in a fresh temporary folder.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/Windows.h"
#include "testsupport/ScratchFolder.h"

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

// A folder of its own for the files (testsupport/ScratchFolder.h), removed with it. A file that
// cannot be written throws, so the test or benchmark writing it fails there.
class Folder {
 public:
  Folder() : m_Path(vost::test::MakeScratchFolder("vost-g2d")) {}
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string Write(const std::string& name, const std::vector<BYTE>& bytes) const {
    const std::string p = (m_Path / name).string();
    FILE* f = std::fopen(p.c_str(), "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) throw std::system_error(errno, std::generic_category(), "cannot write " + p);
    return p;
  }
  std::string Path(const std::string& name) const { return (m_Path / name).string(); }

 private:
  std::filesystem::path m_Path;
};

}  // namespace bmpfixture
