// A sized font face: fontconfig finds the file, FreeType measures and renders the glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vost::gdi {

struct FontRequest {
  std::string familyUtf8;
  int height = 0;  // CreateFontA's meaning: > 0 cell height, < 0 character height
  int width = 0;   // average character width, 0 for the natural width
  int weight = 0;
  bool italic = false;
  bool antialiased = true;
  bool operator<(const FontRequest& o) const;
};

struct GlyphImage {
  int left = 0;  // from the pen position
  int top = 0;   // from the baseline, upwards
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // rows x width, 0..255
};

class FontFace {
 public:
  // Shared faces for equal requests; never null (falls back to the built-in default face).
  static std::shared_ptr<FontFace> Get(const FontRequest& request);
  ~FontFace();

  int Ascent() const { return m_Ascent; }
  int CellHeight() const { return m_CellHeight; }
  int Advance(char32_t code);
  GlyphImage Render(char32_t code);
  const std::string& FilePath() const { return m_File; }

  struct Impl;

 private:
  FontFace() = default;
  bool Open(const std::string& file, int index, const FontRequest& request);
  void LoadGlyph(char32_t code);

  std::mutex m_Lock;
  std::unique_ptr<Impl> m_Impl;
  std::string m_File;
  int m_Ascent = 0;
  int m_CellHeight = 0;
  long m_Embolden = 0;
  bool m_Italic = false;
  bool m_Antialiased = true;
};

// Shift-JIS text as Unicode code points; undecodable bytes become U+30FB.
std::u32string DecodeShiftJis(const char* text, int bytes);
std::string ShiftJisToUtf8(const char* text);

}  // namespace vost::gdi
