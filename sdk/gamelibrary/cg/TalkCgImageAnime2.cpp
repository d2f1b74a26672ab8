/*
 * Plays a sprite animation described by a text: Load turns its "#init" lines into sheets and its
 * "#frame" lines into frames, Update steps through the frames by accumulated time, and Draw shows
 * the current frame's cell of its sheet. The frame list is the state they share: while it is empty
 * the layer counts as not created, and nothing is advanced or drawn. A one-shot animation empties
 * it itself when it ends.
 */
#include "sdk/gamelibrary/cg/TalkCgImageAnime2.h"

#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/math/Matrix2D.h"
#include "sdk/base/util/StringUtil.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/texture/TextureFilter.h"
#include "sdk/gamelibrary/cg/LayerPlacement.h"
#include "sdk/graphics3d/D3DDevice.h"
#include "sdk/graphics3d/D3DDeviceCaps.h"
#include "sdk/graphics3d/D3DMatrix.h"

#include <algorithm>

namespace VostGameSDK4th::GameLibrary {

namespace G3D = Base::Graphics::Graphics3D;

namespace {

using GameBase::kLinearFilter;
using GameBase::kPointFilter;
constexpr int kAnimeTextTokens = 10;

// Reads the text after its "#anime_text" line, handing each line's tokens to `line`.
template <class Line>
bool ReadAnimeText(const std::string& file, Line line) {
  Base::File::CScriptReader reader;
  std::string tokens[kAnimeTextTokens];
  if (!reader.Load(file) || !reader.ReadLine(tokens, kAnimeTextTokens) || tokens[0] != "#anime_text") return false;
  while (reader.ReadLine(tokens, kAnimeTextTokens)) line(tokens);
  return true;
}

// A sheet as the text names it: the image, its columns and rows.
bool LoadSheet(G3D::CTextureMulti& texture, const std::string& file) {
  texture.SetColorKey(0);
  return texture.CreateFromFile(file, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
}

}  // namespace

CTalkCgImageAnime2::~CTalkCgImageAnime2() { Release(); }

// The current frame index and the time stay as they are, so GetCurrentFrame still answers the last
// frame after a one-shot has ended.
void CTalkCgImageAnime2::Release() {
  m_Images.clear();
  m_Frames.clear();
}

uint64_t CTalkCgImageAnime2::_ImageBytes(const std::string& file) {
  uint64_t bytes = 0;
  ReadAnimeText(file, [&](const std::string* tokens) {
    if (tokens[0] != "#init") return;
    G3D::CTextureMulti sheet;
    // A sheet that cannot be loaded adds nothing to the sum.
    if (!LoadSheet(sheet, tokens[1])) return;
    const SIZE size = sheet.GetSize();
    bytes += uint64_t(size.cx) * uint64_t(size.cy) * 4u;
  });
  return bytes;
}

bool CTalkCgImageAnime2::Load(const std::string& file, int speed, bool loop) {
  Release();
  const G3D::CD3DDeviceCaps* caps = G3D::CD3DDeviceReference::GetDeviceCaps();
  // Missing device capabilities count as low memory. The sum is taken only then, since it loads
  // the sheets just to measure them. One 1024 x 768 sheet makes 3145728 bytes, exactly the limit,
  // and is refused.
  const bool lowMemory = !caps || caps->m_TextureVideoMemory <= kLowTextureMemory;
  if (lowMemory && _ImageBytes(file) >= kLowMemoryImageBytes) return false;
  const bool read = ReadAnimeText(file, [this](const std::string* tokens) {
    if (tokens[0] == "#init") {
      ANIME2_IMAGE image{std::make_unique<G3D::CTextureMulti>(), StringToInt(tokens[2]), StringToInt(tokens[3])};
      // The entry is kept even when its image fails to load, so the sheet numbers in the "#frame"
      // lines still match the order of the "#init" lines.
      LoadSheet(*image.texture, tokens[1]);
      m_Images.push_back(std::move(image));
    } else if (tokens[0] == "#frame") {
      int values[7];
      for (int i = 0; i < 7; ++i) values[i] = StringToInt(tokens[i + 1]);
      m_Frames.push_back(ANIME2_FRAME{values[0], values[1], values[2], values[3], values[4], values[5], values[6]});
    }
  });
  if (!read) {
    Release();
    return false;
  }
  m_FileName = file;
  SetSpeed(speed);
  m_Playing = true;
  m_Loop = loop;
  m_Time = 0.0f;
  m_CurrentFrame = 0;
  return true;
}

void CTalkCgImageAnime2::Update() {
  // A speed of 0 or below never advances; one update passes at most once over the frames, so
  // durations of 0 cannot hold it.
  if (m_Playing && m_TimeStep > 0.0f && !m_Frames.empty()) {
    m_Time += m_TimeStep;
    const size_t count = m_Frames.size();
    // Time left over carries into the next frame: with a step of 5 and three looping durations of
    // 2, one update goes from frame 0 to frame 2 and keeps 1. m_Playing is tested before the frame
    // is indexed, because Release below empties the list.
    for (size_t steps = 0; m_Playing && steps < count && float(m_Frames[size_t(m_CurrentFrame)].duration) <= m_Time;
         ++steps) {
      m_Time -= float(m_Frames[size_t(m_CurrentFrame)].duration);
      if (size_t(++m_CurrentFrame) < count) continue;
      if (m_Loop) {
        m_CurrentFrame = 0;
        continue;
      }
      m_Playing = false;
      m_CurrentFrame = int(count) - 1;
      Release();
    }
  }
  _UpdateSpriteInfoAnime();
}

void CTalkCgImageAnime2::Draw() {
  if (!IsCreated() || size_t(m_CurrentFrame) >= m_Frames.size()) return;
  const ANIME2_FRAME& frame = m_Frames[size_t(m_CurrentFrame)];
  // A frame naming no sheet draws nothing.
  if (frame.image < 0 || size_t(frame.image) >= m_Images.size()) return;
  const ANIME2_IMAGE& image = m_Images[size_t(frame.image)];
  const int index = _ScreenSizeIndex();
  // Only screen size indices 0 to 2 are drawn.
  if (index < 0 || index > 2) return;
  // The frame's cell sits at its offset from the (shaken) layer position: the last translation.
  const D3DMATRIX placement = Base::Math::MatrixProduct(_Placement(1.0f), Translation3(float(frame.x), float(frame.y), 0));
  const float f = _ScreenSizeFactor();
  D3DMATRIX scaling;
  G3D::MatrixScaling(&scaling, f, f, index == 0 ? 1.0f : 0.0f);
  // The scaling comes before the placement, so it resizes the cell but not the frame's offset.
  // Index 0 takes the placement alone.
  const D3DMATRIX matrix = index == 0 ? placement : Base::Math::MatrixProduct(scaling, placement);
  // The clamp keeps the opacity inside the top byte: 128 gives 0x80FFFFFF, while an unclamped 256
  // would be shifted out to 0.
  const D3DCOLOR color = D3DCOLOR(std::clamp(frame.alpha, 0, 255)) << 24 | 0xFFFFFF;
  GameBase::CDivideTexture cells(image.texture.get(), image.columns, image.rows);
  GameBase::SetCurrentTextureFilter(kLinearFilter, kLinearFilter);
  switch (m_DrawMode) {
    case 0: cells.DrawTransform(matrix, 0, 0, color, frame.column, frame.row); break;
    case 1: cells.DrawTransform2(matrix, 0, 0, color, frame.column, frame.row); break;
    case 2: cells.DrawTransform3(matrix, 0, 0, color, frame.column, frame.row); break;
    default: break;
  }
  // Reached for an unknown draw mode too, so the linear filter does not stay set for later draws.
  GameBase::SetCurrentTextureFilter(kPointFilter, kPointFilter);
}

void CTalkCgImageAnime2::GetImageSize(int* width, int* height) {
  // The size is that of the whole first sheet, not of one cell: 400 x 200 in 4 columns and 2 rows
  // still answers 400 x 200.
  const bool sized = IsCreated() && !m_Images.empty() && m_Images.front().texture->IsCreated();
  const SIZE size = sized ? m_Images.front().texture->GetSize() : SIZE{0, 0};
  *width = size.cx;
  *height = size.cy;
}

}  // namespace VostGameSDK4th::GameLibrary
