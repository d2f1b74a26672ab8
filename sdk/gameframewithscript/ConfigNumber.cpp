/*
 * Records glyph settings first and turns them into drawable cells later. SetEntry stores only
 * names, grids and cells, so Load must run after it for a change of image or grid to show. Load
 * and Release keep one pool reference per loaded entry.
 */
#include "sdk/gameframewithscript/ConfigNumber.h"

#include "sdk/base/util/StringUtil.h"

namespace VostGameSDK4th::GameFrameWithScript {

void CConfigNumber::SetEntry(const std::string& fileName, int index, int cols, int rows, int col, int row) {
  if (!_Valid(index)) return;
  m_FileNames[index] = fileName;
  m_Grids[index][0] = cols, m_Grids[index][1] = rows;
  m_Cells[index][0] = col, m_Cells[index][1] = row;
}

void CConfigNumber::Load() {
  Release();
  for (int i = 0; i < kEntries; ++i) {
    // An empty name is no file: asking the pool would only log a failure.
    if (m_FileNames[i].empty()) continue;
    m_Textures[i] = m_Pool->GetTexture(m_FileNames[i], true);
    if (!m_Textures[i]) continue;
    m_CellTextures[i].texture = m_Textures[i];
    m_CellTextures[i].cols = m_Grids[i][0], m_CellTextures[i].rows = m_Grids[i][1];
  }
}

void CConfigNumber::Release() {
  for (int i = 0; i < kEntries; ++i) {
    // Cleared before the reference goes back, so the cell view never points at a texture the pool
    // has just freed.
    m_CellTextures[i].texture = nullptr;
    m_CellTextures[i].cols = m_CellTextures[i].rows = 0;
    if (m_Textures[i]) m_Pool->ReleaseTexture(m_Textures[i]);
    m_Textures[i] = nullptr;
  }
}

void CConfigNumber::Draw(int glyph, float x, float y, DWORD color) {
  if (!IsLoaded(glyph)) return;
  m_CellTextures[glyph].Draw(x, y, color, m_Cells[glyph][0], m_Cells[glyph][1]);
}

int ReadGlyphEntries(CLayoutRecordReader& reader, CConfigNumber& number, int count) {
  int read = 0;
  // The count is tested before reading, so a full set leaves the record's next line for the
  // caller. Lines beyond entry 199 are still counted, though SetEntry ignores them.
  for (std::string fields[5]; read < count && reader.ReadFields(fields, 5); ++read)
    number.SetEntry(fields[0], read, ::StringToInt(fields[1]), ::StringToInt(fields[2]), ::StringToInt(fields[3]),
                    ::StringToInt(fields[4]));
  return read;
}

}  // namespace VostGameSDK4th::GameFrameWithScript
