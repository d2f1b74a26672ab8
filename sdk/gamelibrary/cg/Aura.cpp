/*
 * Animates flames on the CPU inside textures and draws them as columns, and separately draws a
 * picture whose brightness pulses. A script file gives the columns; each gets its own texture,
 * which is run for some steps at load so that the flame has already risen. After that, BeginFrame
 * opens a frame and the first Draw following it advances the animation, while further draws in the
 * same frame only repeat the picture. The outline keeps its own phase, moved by Update and not by
 * Draw.
 */
#include "sdk/gamelibrary/cg/Aura.h"

#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/math/Random.h"
#include "sdk/base/math/SinTable.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/graphics3d/D3DDevice.h"

#include <algorithm>
#include <cstdint>

namespace VostGameSDK4th::GameLibrary {

namespace {

namespace G3D = Base::Graphics::Graphics3D;

// The colours of a flame kind and the channels its rise computes, as shifts of the 32-bit
// pixel (the 16-bit pixel's are half as large).
struct FLAME_KIND {
  uint32_t dim, spark;
  uint16_t dim16, spark16;
  int plainShift, cooledShift;
};
constexpr int kRed = 16, kGreen = 8, kBlue = 0;
// Indexed by the kind number, so the order of the rows matters and AuraFlameStep's range check
// must grow with the table.
constexpr FLAME_KIND kFlameKinds[] = {
    {0xFF808000u, 0xFFFFFF00u, 0xF880, 0xFFF0, kRed, kGreen},   // yellow
    {0xFF008080u, 0xFF0080FFu, 0xF088, 0xF08F, kBlue, kGreen},  // blue
    {0xFF008080u, 0xFF00FFFFu, 0xF088, 0xF0FF, kGreen, kBlue},  // cyan
};
// Masks that cool a channel a little at every row.
constexpr uint32_t kCoolCenter = 0xF9, kCoolBelow = 0xF2;

// The seed row: a dark band of the dim colour, sparks at random elsewhere.
template <class Pixel>
void SeedRow(Pixel* row, int width, int phase, int amplitude, Pixel dim, Pixel spark, Base::Math::CRandom& random) {
  const int quarter = width >> 2;
  // The band's left edge swings around the first quarter of the row. For width 64 the quarter is
  // 16, so a sine of 65536 puts the start at 32 and -65536 puts it at 0. The product is taken in
  // 64 bits because it can pass the int range.
  const int start = quarter + int((int64_t(Base::Math::CSinTable::Sin((phase + 128) & 511)) * quarter) >> 16);
  // The amplitude scales the band against the middle half: at width 64, amplitude 64 gives 16
  // pixels and 128 gives all 32.
  const int band = int((int64_t(width - 2 * quarter) * amplitude) >> 7);
  for (int x = 0; x < width; ++x) {
    if (x >= start && x < start + band)
      row[x] = dim;
    else
      row[x] = random.GetRandom() % 3 == 0 ? spark : Pixel(0);
  }
}

template <class Pixel>
Pixel* Row(BYTE* bits, LONG pitch, int y) {
  // The pitch counts bytes, so the offset is added before the cast to the pixel type.
  return reinterpret_cast<Pixel*>(bits + ptrdiff_t(pitch) * y);
}

void Step32(BYTE* bits, LONG pitch, int width, int height, int phase, int amplitude, const FLAME_KIND& kind,
            Base::Math::CRandom& random) {
  SeedRow<uint32_t>(Row<uint32_t>(bits, pitch, height - 2), width, phase, amplitude, kind.dim, kind.spark, random);
  const int ps = kind.plainShift, cs = kind.cooledShift;
  // Works in place from the top down: row j is read here and overwritten only in the next pass, so
  // every average uses the previous step's values. Each step thus lifts the flame by one row. The
  // outermost columns and the bottom row are read but not computed.
  for (int j = 1; j <= height - 2; ++j) {
    uint32_t* out = Row<uint32_t>(bits, pitch, j - 1);
    const uint32_t* row = Row<uint32_t>(bits, pitch, j);
    const uint32_t* below = Row<uint32_t>(bits, pitch, j + 1);
    for (int i = 1; i <= width - 2; ++i) {
      auto ch = [](uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; };
      const uint32_t plain = (ch(row[i - 1], ps) + ch(row[i + 1], ps) + ch(row[i], ps) + ch(below[i], ps)) >> 2;
      // The masks drop low bits before averaging, so this channel fades faster than the plain one
      // and the hue shifts as the flame rises. Four samples of 255 give (249 + 242 + 255 + 255) >>
      // 2 = 250, where the plain channel stays at 255.
      const uint32_t cooled = ((ch(row[i], cs) & kCoolCenter) + (ch(below[i], cs) & kCoolBelow) + ch(row[i - 1], cs) +
                               ch(row[i + 1], cs)) >> 2;
      out[i] = 0xFF000000u | plain << ps | cooled << cs;
    }
  }
}

// The 16-bit step has no cooling: both channels are plain averages.
void Step16(BYTE* bits, LONG pitch, int width, int height, int phase, int amplitude, const FLAME_KIND& kind,
            Base::Math::CRandom& random) {
  SeedRow<uint16_t>(Row<uint16_t>(bits, pitch, height - 2), width, phase, amplitude, kind.dim16, kind.spark16, random);
  const int shifts[2] = {kind.plainShift / 2, kind.cooledShift / 2};
  for (int j = 1; j <= height - 2; ++j) {
    uint16_t* out = Row<uint16_t>(bits, pitch, j - 1);
    const uint16_t* row = Row<uint16_t>(bits, pitch, j);
    const uint16_t* below = Row<uint16_t>(bits, pitch, j + 1);
    for (int i = 1; i <= width - 2; ++i) {
      // Alpha starts full; four samples of at most 15 average to at most 15, so no channel spills
      // into its neighbour.
      unsigned pixel = 0xF000u;
      for (int shift : shifts) {
        auto ch = [shift](uint16_t value) { return (unsigned(value) >> shift) & 0xFu; };
        pixel |= ((ch(row[i - 1]) + ch(row[i + 1]) + ch(row[i]) + ch(below[i])) >> 2) << shift;
      }
      out[i] = uint16_t(pixel);
    }
  }
}

}  // namespace

void AuraFlameStep(G3D::CD3DTexture* texture, int phase, int amplitude, int kind) {
  if (kind < 0 || kind > 2 || !texture->IsCreated()) return;
  D3DSURFACE_DESC desc{};
  texture->GetDesc(&desc);
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_A4R4G4B4) return;
  const SIZE size = texture->GetSize();
  // The seed row is height - 2, which must not be negative.
  if (size.cx < 1 || size.cy < 2) return;
  // A loader thread holds the device lock from the lock to the unlock.
  G3D::CD3DDeviceScopedLock deviceLock;
  if (!texture->Lock()) return;
  Base::Math::CRandom random;
  if (desc.Format == D3DFMT_A8R8G8B8)
    Step32(texture->GetBits(), texture->GetPitch(), size.cx, size.cy, phase, amplitude, kFlameKinds[kind], random);
  else
    Step16(texture->GetBits(), texture->GetPitch(), size.cx, size.cy, phase, amplitude, kFlameKinds[kind], random);
  texture->Unlock();
}

// ---- the flame columns ----

bool CAura::s_FlameToggle = false;

bool CAura::Load(const std::string& fileName, int flameKind) {
  Clear();
  m_Kind = flameKind;
  if (fileName.empty()) return false;
  Base::File::CScriptReader reader;
  if (!reader.Load(fileName)) return false;
  std::string tokens[3];
  // The first line is free text; the header is the second.
  if (!reader.ReadLine(tokens, 3)) return false;
  // Cleared so that text left from the first line cannot pass for the header.
  tokens[0].clear();
  if (!reader.ReadLine(tokens, 3) || tokens[0] != "#aura_pos") return false;
  for (;;) {
    for (std::string& token : tokens) token.clear();
    // The end of the file closes the list just as "##" does, so a missing terminator is no
    // failure.
    if (!reader.ReadLine(tokens, 3) || tokens[0] == "##") break;
    _AddStrip(StringToInt(tokens[0]), StringToInt(tokens[1]), StringToInt(tokens[2]));
  }
  m_OffsetX = m_OffsetY = 0;
  m_FileName = fileName;
  return true;
}

void CAura::_AddStrip(int height, int left, int right) {
  // Subtracted in 64 bits, since the two edges come from the file and their difference may not fit
  // an int.
  const int64_t width = int64_t(right) - left;
  // The flame needs a column at least one pixel wide and two high.
  if (width < 1 || width > INT32_MAX || height < 2) return;
  auto texture = std::make_unique<G3D::CD3DTexture>();
  if (!texture->Create(int(width), height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false)) return;
  texture->Fill(0xFF000000);
  AURA_STRIP strip;
  // The texture and its strip are appended together below, so a strip that is skipped leaves no
  // gap in the indices.
  strip.index = int(m_Textures.size());
  strip.place = RECT{left, 0, right, height};
  strip.source = RECT{0, 0, LONG(width), height};
  // Each step carries the sparks one row higher, so the flame starts about half grown: at height
  // 100, 50 steps bring it from row 98 up to row 48.
  for (int i = 0; i < height >> 1; ++i) {
    strip.phase = (strip.phase + strip.phaseStep) & 1023;
    strip.amplitude = std::min(strip.amplitude + 1, kLoadAmplitude);
    AuraFlameStep(texture.get(), strip.phase, strip.amplitude, m_Kind);
  }
  m_Textures.push_back(std::move(texture));
  m_Strips.push_back(strip);
}

void CAura::Clear() {
  m_Textures.clear();
  m_Strips.clear();
  m_Stepped = false;
  m_OffsetX = m_OffsetY = 0;
  m_FileName.clear();
}

void CAura::Reload() {
  // A copy is needed because Clear empties m_FileName, and Load calls Clear before it reads its
  // argument.
  const std::string fileName = m_FileName;
  Clear();
  Load(fileName, m_Kind);
}

void CAura::BeginFrame(int x, int y, float scale) {
  m_OffsetX = x;
  m_OffsetY = y;
  m_Scale = scale;
  m_Stepped = false;
}

void CAura::Draw() {
  const bool firstDraw = !m_Stepped;
  // The toggle belongs to all auras together. Phase and amplitude advance on each first draw, but
  // the pixels are recomputed only when the toggle has turned true.
  if (firstDraw) s_FlameToggle = !s_FlameToggle;
  m_Stepped = true;
  for (AURA_STRIP& strip : m_Strips) {
    G3D::CD3DTexture* texture = m_Textures[strip.index].get();
    if (firstDraw) {
      strip.phase = (strip.phase + strip.phaseStep) & 1023;
      strip.amplitude = std::min(strip.amplitude + 1, kMaxAmplitude);
      if (s_FlameToggle) AuraFlameStep(texture, strip.phase, strip.amplitude, m_Kind);
    }
    // The two bottom rows, where the sparks are seeded, are never shown.
    const float width = float(strip.source.right), shown = float(strip.source.bottom - 2);
    // The scale applies to the strip's place but not to the offset: offset 100, left 40 and scale
    // 0.5 give 120.
    const float left = float(m_OffsetX) + float(strip.place.left) * m_Scale, top = float(m_OffsetY);
    const G3D::RECTF destination{left, top, left + width * m_Scale, top + shown * m_Scale};
    const G3D::RECTF source{0, 0, width, shown};
    for (int i = 0; i < 4; ++i) texture->DrawAddRect(destination, source, 0xFFFFFFFF);
  }
}

// ---- the outline ----

bool CAuraOutline::Load(const std::string& fileName) {
  m_Phase = 0;
  m_Brightness = 0;
  return m_Picture.CreateFromFile(fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

void CAuraOutline::Update() {
  if (!m_Picture.IsCreated()) return;
  m_Phase = (m_Phase + 4) & 1023;
  // Swings around 192 by up to 64 for sines within 65536 either way. The upper end would be 256,
  // so the clamp keeps it at 255, the most one colour byte can hold.
  m_Brightness = std::clamp(192 + ((Base::Math::CSinTable::Sin(m_Phase & 511) * 64) >> 16), 0, 255);
}

void CAuraOutline::Draw() {
  // Copies the brightness into all four bytes, 0x80 becoming 0x80808080. This relies on the 0 to
  // 255 range kept by Update; after Load the colour is zero until the first Update.
  const DWORD color = DWORD(m_Brightness) * 0x01010101u;
  if (m_Scale == 1.0f) {
    m_Picture.DrawAdd(float(m_PosX), float(m_PosY), color);
    return;
  }
  const D3DMATRIX placed = Product({Scaling3(m_Scale, m_Scale, 1.0f), Translation3(float(m_PosX), float(m_PosY), 0.0f)});
  m_Picture.DrawAddTransform(&placed, 0.0f, 0.0f, color);
}

}  // namespace VostGameSDK4th::GameLibrary
