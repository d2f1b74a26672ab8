// Up to 200 glyph pictures, each one cell of an image divided into a grid, from which the layout
// scenes draw numbers digit by digit.
#pragma once

#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gameframewithscript/LayoutRecordReader.h"

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

class CConfigNumber {
 public:
  static constexpr int kEntries = 200;

  explicit CConfigNumber(GameBase::CTexturePool* pool) : m_Pool(pool) {}
  virtual ~CConfigNumber() { Release(); }
  CConfigNumber(const CConfigNumber&) = delete;
  CConfigNumber& operator=(const CConfigNumber&) = delete;

  // An index outside 0..199 is ignored.
  void SetEntry(const std::string& fileName, int index, int cols, int rows, int col, int row);
  // Takes every named entry's image from the pool; an entry whose image does not load draws nothing.
  void Load();
  void Release();
  // Glyph g's cell at (x, y); nothing for an index outside 0..199 or an entry without image.
  void Draw(int glyph, float x, float y, DWORD color);
  bool IsLoaded(int glyph) const { return _Valid(glyph) && m_Textures[glyph] != nullptr; }

 private:
  static bool _Valid(int index) { return index >= 0 && index < kEntries; }

  GameBase::CTexturePool* m_Pool;
  std::string m_FileNames[kEntries];
  int m_Grids[kEntries][2] = {};
  int m_Cells[kEntries][2] = {};
  GameBase::CTexturePool::ITexture* m_Textures[kEntries] = {};
  GameBase::CDivideTexture m_CellTextures[kEntries];
};

// Entry lines "file, columns, rows, column, row" of a layout record into entries 0, 1, ... up to
// `count` lines or the record's end; the number of entry lines read.
int ReadGlyphEntries(CLayoutRecordReader& reader, CConfigNumber& number, int count);

}  // namespace VostGameSDK4th::GameFrameWithScript
