/*
 * Turns a font request into glyph sizes and coverage images, using fontconfig to choose a file and
 * FreeType to load and draw it. A request first goes through the shared cache; on a miss the
 * family is matched to a file, with a gothic fallback, and the face is opened and scaled to GDI's
 * idea of height. Afterwards Advance and Render load one glyph at a time into the face's single
 * glyph slot, each under that face's own lock. Shift-JIS text is decoded here as well, giving the
 * code points that those two take.
 */
#include "platform/win32/gdi/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace vost::gdi {

namespace {

// The Japanese system faces the game names, and the fonts that stand in for them; any other
// face falls back to the gothic one.
constexpr char8_t kFontConfig[] = u8R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>ＭＳ ゴシック</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAGothic</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>ＭＳ Ｐゴシック</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAPGothic</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>ＭＳ 明朝</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAMincho</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>ＭＳ Ｐ明朝</string></test>
    <edit name="family" mode="assign" binding="strong"><string>IPAPMincho</string></edit>
  </match>
</fontconfig>
)";
constexpr char kFallbackFamily[] = "IPAGothic";

std::mutex g_LibraryLock;  // FreeType library, fontconfig and the face cache

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return library;
}

// Loads the system's fonts into a configuration of its own, then adds the substitutions above. It
// is built once and destroyed at exit; callers must not free it.
FcConfig* Config() {
  struct Holder {
    Holder() : config(FcInitLoadConfigAndFonts()) {
      FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue);
    }
    ~Holder() {
      FcConfigDestroy(config);
      FcFini();
    }
    FcConfig* config;
  };
  static Holder holder;
  return holder.config;
}

// A font can list several family names, such as a Japanese and an English one, so each is compared
// until the index runs out.
bool FamilyMatches(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
      return true;
  return false;
}

// The file of the font fontconfig chooses for `family`, after the project's substitutions;
// empty when it only offers an unrelated face.
bool FindFont(const std::string& family, std::string& file, int& index) {
  FcConfig* config = Config();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcChar8* wanted = nullptr;
  std::string substituted = family;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch)
    substituted = reinterpret_cast<const char*>(wanted);
  FcResult result;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  bool found = false;
  FcChar8* path = nullptr;
  // Fontconfig returns its nearest font even for an unknown family, so a match counts only if the
  // family name agrees.
  if (font && FamilyMatches(font, substituted) &&
      FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
    // A collection file holds several faces, and the index tells which one to open.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    found = true;
  }
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pattern);
  return found;
}

// Converts as much as it can instead of failing on bad text; the result is empty only if the
// conversion is unsupported or nothing came out.
std::string Convert(const char* from, const char* to, const char* text, size_t bytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  // Four output bytes for each input byte cover the widest case, UTF-32, with a little to spare.
  std::string out(bytes * 4 + 8, '\0');
  char* in = const_cast<char*>(text);
  size_t inLeft = bytes;
  char* o = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) break;
    // An invalid or cut-off character: skip one byte and go on.
    ++in;
    --inLeft;
    // In UTF-32 output a middle dot takes the place of each skipped byte; in other encodings the
    // byte just disappears.
    if (outLeft >= 4 && std::strcmp(to, "UTF-32LE") == 0) {
      const char32_t middleDot = U'\u30FB';
      std::memcpy(o, &middleDot, 4);
      o += 4;
      outLeft -= 4;
    }
  }
  iconv_close(cd);
  // Cuts off the part of the buffer that was not written.
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

struct FontFace::Impl {
  FT_Face face = nullptr;
};

// Compares every field that shapes a face, because the cache treats two requests as the same when
// neither orders before the other.
bool FontRequest::operator<(const FontRequest& o) const {
  return std::tie(familyUtf8, height, width, weight, italic, antialiased) <
         std::tie(o.familyUtf8, o.height, o.width, o.weight, o.italic, o.antialiased);
}

std::u32string DecodeShiftJis(const char* text, int bytes) {
  if (bytes <= 0) return {};
  // The LE form is named so that iconv writes no byte order mark, which would appear as an extra
  // character.
  const std::string raw = Convert("CP932", "UTF-32LE", text, static_cast<size_t>(bytes));
  std::u32string out(raw.size() / 4, U'\0');
  std::memcpy(out.data(), raw.data(), out.size() * 4);
  return out;
}

std::string ShiftJisToUtf8(const char* text) {
  return Convert("CP932", "UTF-8", text, std::strlen(text));
}

// Faces are shared: equal requests get the same object, and the cache keeps its own reference, so
// a face outlives its last user. The lock also covers opening, since FreeType needs calls that
// create faces on one library to be serialised.
std::shared_ptr<FontFace> FontFace::Get(const FontRequest& request) {
  std::lock_guard<std::mutex> guard(g_LibraryLock);
  static std::map<FontRequest, std::shared_ptr<FontFace>> cache;
  auto it = cache.find(request);
  if (it != cache.end()) return it->second;
  std::string file;
  int index = 0;
  if (!FindFont(request.familyUtf8, file, index)) FindFont(kFallbackFamily, file, index);
  std::shared_ptr<FontFace> face(new FontFace());
  face->Open(file, index, request);
  cache.emplace(request, face);
  return face;
}

FontFace::~FontFace() {
  if (m_Impl && m_Impl->face) FT_Done_Face(m_Impl->face);
}

// Returns false when no file can be opened, but still leaves a usable cell height and ascent; Get
// caches such a face too. For a 16-pixel cell the ascent becomes 14.
bool FontFace::Open(const std::string& file, int index, const FontRequest& request) {
  m_Impl = std::make_unique<Impl>();
  m_File = file;
  m_Italic = request.italic;
  m_Antialiased = request.antialiased;
  const int defaultCell = 16;
  if (file.empty() || FT_New_Face(Library(), file.c_str(), index, &m_Impl->face) != 0) {
    m_Impl->face = nullptr;
    m_CellHeight = request.height > 0 ? request.height : defaultCell;
    m_Ascent = m_CellHeight * 7 / 8;
    return false;
  }
  FT_Face f = m_Impl->face;
  const double upem = f->units_per_EM;
  // FreeType gives the descender as a negative number, so it is flipped to a distance.
  double ascent = f->ascender, descent = -f->descender;
  double avgWidth = upem / 2;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
    if (os2->xAvgCharWidth > 0) avgWidth = os2->xAvgCharWidth;
  }
  // GDI's cell height is the font's ascent plus descent; a negative height is the em size.
  double emPixels;
  if (request.height > 0) {
    m_CellHeight = request.height;
    // With 1000 units per em, ascent 900 and descent 300, a height of 24 gives an em of 20 pixels
    // and an ascent of 18. A height of -24 gives an em of 24 and a cell of 29.
    emPixels = request.height * upem / (ascent + descent);
  } else {
    emPixels = request.height < 0 ? -request.height : defaultCell * upem / (ascent + descent);
    m_CellHeight = static_cast<int>(std::lround((ascent + descent) * emPixels / upem));
  }
  m_Ascent = static_cast<int>(std::lround(ascent * emPixels / upem));
  if (m_Ascent > m_CellHeight) m_Ascent = m_CellHeight;
  // A requested width is the average character's, so the horizontal scale is set apart from the
  // vertical: width 8 with an average of half an em gives 16.
  const double xPixels = request.width > 0 ? request.width * upem / avgWidth : emPixels;
  // Sizes are in 64ths of a point, and at 72 dpi a point is exactly one pixel.
  FT_Set_Char_Size(f, static_cast<FT_F26Dot6>(xPixels * 64), static_cast<FT_F26Dot6>(emPixels * 64),
                   72, 72);
  // Bold is made by thickening the outline by a 24th of the em, so one pixel at an em of 24.
  if (request.weight >= 600) m_Embolden = static_cast<long>(emPixels * 64 / 24);
  return true;
}

// Leaves its result in the face's only glyph slot, so the caller must hold m_Lock until it has
// read it. A character the font lacks gets index 0, the font's missing-glyph shape.
void FontFace::LoadGlyph(char32_t code) {
  FT_Face f = m_Impl->face;
  const FT_UInt index = FT_Get_Char_Index(f, code);
  // Embedded bitmaps are refused because thickening and slanting work on outlines.
  FT_Load_Glyph(f, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  FT_GlyphSlot slot = f->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (m_Embolden) {
    FT_Outline_EmboldenXY(&slot->outline, m_Embolden, 0);
    // The outline grows sideways only, and the advance grows with it so that bold letters do not
    // crowd.
    slot->advance.x += m_Embolden;
  }
  if (m_Italic) {
    // In 16.16 fixed point, 0x366A is about 0.21: a point 10 pixels above the baseline moves right
    // by about 2.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
}

int FontFace::Advance(char32_t code) {
  std::lock_guard<std::mutex> guard(m_Lock);
  if (!m_Impl->face) return m_CellHeight / 2;
  LoadGlyph(code);
  // Rounds 64ths to the nearest pixel: 540 gives 8, 544 gives 9.
  return static_cast<int>((m_Impl->face->glyph->advance.x + 32) >> 6);
}

// Gives an empty image when there is no face or drawing fails; otherwise one byte per pixel, with
// rows packed without padding.
GlyphImage FontFace::Render(char32_t code) {
  std::lock_guard<std::mutex> guard(m_Lock);
  GlyphImage image;
  if (!m_Impl->face) return image;
  LoadGlyph(code);
  FT_GlyphSlot slot = m_Impl->face->glyph;
  if (FT_Render_Glyph(slot, m_Antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return image;
  const FT_Bitmap& bm = slot->bitmap;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = static_cast<int>(bm.width);
  image.rows = static_cast<int>(bm.rows);
  image.coverage.resize(static_cast<size_t>(image.width) * image.rows);
  for (int y = 0; y < image.rows; ++y) {
    // FreeType's rows can be padded, so each is located by pitch rather than by width.
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < image.width; ++x) {
      const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
      // One-bit rows keep the leftmost pixel in the top bit: x = 10 reads byte 1, shifted right by
      // 5. The bit is widened to 0 or 255, so both modes share one coverage scale.
      image.coverage[static_cast<size_t>(y) * image.width + x] =
          mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
    }
  }
  return image;
}

}  // namespace vost::gdi
