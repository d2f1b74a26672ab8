/*
 * Turns a Shift-JIS string into a list of glyphs, each with a texture from the shared pool and a
 * motion for entering and one for leaving. SetText and AddText run the same path: the layout pass
 * makes the glyphs, dashes are joined, then the glyphs are placed using the height found for each
 * line. Per-character styles are read only during that path and dropped after it, so they must be
 * set before the text. StartIn, StartOut, Show and Hide choose which motions are in
 * m_ActiveMotions, and Update and Draw work on that list alone.
 */
#include "sdk/gamebase/text/StringTexture.h"

#include "platform/win32/kernel/ShiftJis.h"
#include "sdk/base/util/StringUtil.h"

#include <algorithm>
#include <type_traits>

namespace VostGameSDK4th::GameBase {

using Base::Graphics::Graphics3D::CTextureText;

namespace {

bool IsDash(const STRING_GLYPH& glyph) {
  return glyph.text == "\x84\x9F" || glyph.text == "\x81\x5C";  // box-drawing line, horizontal bar
}

}  // namespace

// The motion factory points at a member of this same object until SetMotionTextureFactory replaces
// it.
CStringTexture::CStringTexture()
    : m_MotionFactory(&m_DefaultFactory), m_TextPool(CTextureTextPool::GetInstance()) {
  m_Font.SetFaceType(0);
  m_Font.m_TextColor = 0xFFFFFFFF;
  SetPosition(0, 0);
  // SetAlpha clamps to 0..255, so the 256 given here is stored as 255.
  SetAlpha(256);
  Hide();
}

CStringTexture::~CStringTexture() {
  // Glyphs go back through the factory and pool set at this moment, so both must outlive this
  // object.
  Clear();
  ClearCharStyle();
}

// Every value is remembered for GetFontFace, but only 0 to 3 reach the font. The unsigned cast
// turns a negative face into a large number, so -1 fails the test as well.
void CStringTexture::SetFontFace(int face) {
  m_FontFace = face;
  if (static_cast<unsigned>(face) <= 3) m_Font.SetFaceType(face);
}

void CStringTexture::SetShadowOffset(int x, int y) {
  m_ShadowOffsetX = x;
  m_ShadowOffsetY = y;
}

void CStringTexture::GetShadowOffset(int* offset) {
  offset[0] = m_ShadowOffsetX;
  offset[1] = m_ShadowOffsetY;
}

// Integer division sorts the qualities in threes: 3 to 5 give the shadow offset, 6 to 8 give 2
// pixels, and the default quality 2 gives 0.
void CStringTexture::GetDrawMargin(int* margin) {
  switch (m_Quality / 3) {
    case 1: GetShadowOffset(margin); break;
    case 2: margin[0] = margin[1] = 2; break;
    default: margin[0] = margin[1] = 0; break;
  }
}

// ---- Character styles ----

void CStringTexture::ClearCharStyle() {
  for (STRING_STYLE* style : m_Styles) delete style;
  m_Styles.clear();
}

// _Style keeps at most one entry per position, so the first match is the only one.
STRING_STYLE* CStringTexture::_FindStyle(int line, int column) {
  for (STRING_STYLE* style : m_Styles)
    if (style->line == line && style->column == column) return style;
  return nullptr;
}

// Finds or adds the entry for a position and marks one more value in it as set. Flags accumulate,
// so a font and a wait given for the same character share one entry. The list owns the entry until
// ClearCharStyle.
STRING_STYLE* CStringTexture::_Style(int line, int column, int flag) {
  STRING_STYLE* style = _FindStyle(line, column);
  if (!style) {
    style = new STRING_STYLE;
    style->line = line;
    style->column = column;
    m_Styles.push_back(style);
  }
  style->flags |= flag;
  return style;
}

void CStringTexture::SetCharFont(int line, int column, const CFont& font) {
  _Style(line, column, STRING_STYLE_FONT)->font = font;
}

void CStringTexture::SetCharQuality(int line, int column, int quality) {
  _Style(line, column, STRING_STYLE_QUALITY)->quality = quality;
}

void CStringTexture::SetCharType(int line, int column, int type) {
  _Style(line, column, STRING_STYLE_TYPE)->type = type;
}

void CStringTexture::SetCharShadowOffset(int line, int column, int x, int y) {
  STRING_STYLE* style = _Style(line, column, STRING_STYLE_SHADOW_OFFSET);
  style->shadowOffsetX = x;
  style->shadowOffsetY = y;
}

void CStringTexture::SetCharShadowColor(int line, int column, DWORD color) {
  _Style(line, column, STRING_STYLE_SHADOW_COLOR)->shadowColor = color;
}

void CStringTexture::SetCharShadowParam(int line, int column, int param) {
  _Style(line, column, STRING_STYLE_SHADOW_PARAM)->shadowParam = param;
}

void CStringTexture::SetCharInMotion(int line, int column, int kind, int frames) {
  STRING_STYLE* style = _Style(line, column, STRING_STYLE_IN_MOTION);
  style->inMotionKind = kind;
  style->inMotionFrame = frames;
}

void CStringTexture::SetCharOutMotion(int line, int column, int kind, int frames) {
  STRING_STYLE* style = _Style(line, column, STRING_STYLE_OUT_MOTION);
  style->outMotionKind = kind;
  style->outMotionFrame = frames;
}

void CStringTexture::SetCharInWait(int line, int column, int wait) {
  _Style(line, column, STRING_STYLE_IN_WAIT)->inWait = wait;
}

void CStringTexture::SetCharOutWait(int line, int column, int wait) {
  _Style(line, column, STRING_STYLE_OUT_WAIT)->outWait = wait;
}

// ---- Layout ----

void CStringTexture::Clear() {
  // Hiding comes first because it marks the glyphs still in the list; it also lets the next Show
  // or StartIn run instead of returning early.
  Hide();
  _ReleaseGlyphs();
  ClearCharStyle();
  m_PendingLineFeeds = 0;
  m_Text.clear();
}

// The new text starts hidden; the caller follows with Show or StartIn. Lines beyond the maximum
// are cut without counting as a failure.
bool CStringTexture::SetText(const std::string& text) {
  const std::string copy = RemoveCarriageReturns(text);
  Hide();
  _ReleaseGlyphs();
  if (m_MaxLineNum <= 0) return true;
  std::vector<int> heights(static_cast<size_t>(m_MaxLineNum), 0);
  // The text is kept as given, carriage returns included; only the copy used for layout is without
  // them.
  m_Text = text;
  m_PendingLineFeeds = 0;
  // A failure part of the way leaves some glyphs made, so everything is cleared rather than
  // showing half a text.
  if (!_LayoutPass(copy, LayoutCursor{0, 0, 0}, heights) || !_JoinDashes()) {
    Clear();
    return false;
  }
  _PlaceGlyphs(heights);
  // The styles were meant for this layout only; left in place they would also colour the next text
  // at the same positions.
  ClearCharStyle();
  return true;
}

void CStringTexture::AddText(const std::string& text) {
  const std::string copy = RemoveCarriageReturns(text);
  if (m_MaxLineNum <= 0) return;
  const int lineCount = GetLineCount();
  const int lastLine = lineCount > 0 ? lineCount - 1 : 0;
  LayoutCursor cursor{lastLine + m_PendingLineFeeds, 0, 0};
  if (m_PendingLineFeeds == 0) cursor = LayoutCursor{lastLine, GetLineWidth(lastLine), GetCharCount(lastLine)};
  // The table also covers lines laid out before the maximum was lowered.
  std::vector<int> heights(static_cast<size_t>(std::max(m_MaxLineNum, lineCount)), 0);
  // The old glyphs fill the table too, since _PlaceGlyphs places all of them again and a taller
  // added glyph moves its whole line down.
  for (const STRING_GLYPH* glyph : m_Glyphs)
    heights[glyph->line] = std::max(heights[glyph->line], glyph->height - glyph->originY);
  m_Text += text;
  m_PendingLineFeeds = 0;
  if (!_LayoutPass(copy, cursor, heights) || !_JoinDashes()) {
    Clear();
    return;
  }
  _PlaceGlyphs(heights);
  ClearCharStyle();
}

// Makes glyphs from the cursor onward and stops quietly at the maximum line count; false means
// only that a glyph could not be made. Each glyph's line is checked against the maximum first,
// which keeps the index into heights in range.
bool CStringTexture::_LayoutPass(const std::string& text, LayoutCursor cursor, std::vector<int>& heights) {
  int& line = cursor.line;
  int& column = cursor.column;
  int& index = cursor.index;
  // A column is a byte wide, an index a character.
  for (const vost::kernel::ShiftJisCharacter c : vost::kernel::ShiftJisCharacters(text)) {
    bool wrapped = false;
    // The test runs before a character is placed, not after. With a maximum of 40, a double-byte
    // character at column 39 still fits and takes the line to 41; the next character wraps.
    if (column >= m_MaxCharNum) {
      ++line;
      column = index = 0;
      if (line >= m_MaxLineNum) break;
      wrapped = true;
    }
    if (c.Is('\n')) {
      column = index = 0;
      // A line feed right at an automatic break adds no line of its own.
      if (!wrapped && ++line >= m_MaxLineNum) break;
      // Also counted when the automatic break already moved the line: the last glyph is still one
      // line up, and AddText adds this count to that glyph's line.
      ++m_PendingLineFeeds;
      continue;
    }
    m_PendingLineFeeds = 0;
    if (c.IsCutOff()) break;  // a broken last character is dropped
    // Lines beyond the maximum are dropped, also where an added text would start on one.
    if (line >= m_MaxLineNum) break;
    // Styles are looked up by character index, not byte column: the second of two double-byte
    // characters is index 1 although it starts at column 2.
    if (!_CreateGlyph(std::string(c.bytes), line, index, heights)) return false;
    column += int(c.bytes.size());
    ++index;
  }
  return true;
}

// Starts from the texture's defaults and replaces just the values whose flags are set, so an entry
// holding only a wait keeps the default font and colours.
STRING_STYLE CStringTexture::_ResolveStyle(int line, int column) {
  STRING_STYLE resolved;
  resolved.font = m_Font;
  resolved.inMotionKind = m_InMotionKind;
  resolved.inMotionFrame = m_InMotionFrame;
  resolved.outMotionKind = m_OutMotionKind;
  resolved.outMotionFrame = m_OutMotionFrame;
  resolved.inWait = m_InWait;
  resolved.outWait = m_OutWait;
  resolved.quality = m_Quality;
  resolved.type = m_Type;
  resolved.shadowOffsetX = m_ShadowOffsetX;
  resolved.shadowOffsetY = m_ShadowOffsetY;
  resolved.shadowColor = m_ShadowColor;
  resolved.shadowParam = m_ShadowParam;
  const STRING_STYLE* style = _FindStyle(line, column);
  if (!style) return resolved;
  const int flags = style->flags;
  if (flags & STRING_STYLE_FONT) resolved.font = style->font;
  if (flags & STRING_STYLE_IN_MOTION) {
    resolved.inMotionKind = style->inMotionKind;
    resolved.inMotionFrame = style->inMotionFrame;
  }
  if (flags & STRING_STYLE_OUT_MOTION) {
    resolved.outMotionKind = style->outMotionKind;
    resolved.outMotionFrame = style->outMotionFrame;
  }
  if (flags & STRING_STYLE_IN_WAIT) resolved.inWait = style->inWait;
  if (flags & STRING_STYLE_OUT_WAIT) resolved.outWait = style->outWait;
  if (flags & STRING_STYLE_QUALITY) resolved.quality = style->quality;
  if (flags & STRING_STYLE_TYPE) resolved.type = style->type;
  if (flags & STRING_STYLE_SHADOW_OFFSET) {
    resolved.shadowOffsetX = style->shadowOffsetX;
    resolved.shadowOffsetY = style->shadowOffsetY;
  }
  if (flags & STRING_STYLE_SHADOW_COLOR) resolved.shadowColor = style->shadowColor;
  if (flags & STRING_STYLE_SHADOW_PARAM) resolved.shadowParam = style->shadowParam;
  resolved.flags = flags;
  return resolved;
}

// The glyph enters m_Glyphs only when its texture and both motions exist, so the other methods use
// these pointers without a null check.
bool CStringTexture::_CreateGlyph(const std::string& character, int line, int column, std::vector<int>& heights) {
  const STRING_STYLE style = _ResolveStyle(line, column);
  auto* glyph = new STRING_GLYPH;
  glyph->text = character;
  glyph->line = line;
  glyph->inWait = style.inWait;
  glyph->outWait = style.outWait;
  glyph->texture = m_TextPool->CreateTexture(character, style.font, style.type, style.quality, style.font.m_TextColor,
                                             style.shadowColor, style.shadowParam, style.shadowOffsetX,
                                             style.shadowOffsetY);
  glyph->quality = style.quality;
  glyph->type = style.type;
  if (glyph->texture) {
    glyph->inMotion = m_MotionFactory->Create(style.inMotionKind);
    glyph->outMotion = m_MotionFactory->Create(style.outMotionKind);
  }
  // The unfinished glyph is not in the list yet, so it must be released here; _ReleaseGlyph skips
  // the parts that are null.
  if (!glyph->texture || !glyph->inMotion || !glyph->outMotion) {
    _ReleaseGlyph(glyph);
    return false;
  }
  // Needs both motions, as it hands the texture to each of them.
  _SetGlyphTexture(glyph, glyph->texture);
  glyph->inMotion->SetFrame(style.inMotionFrame);
  glyph->outMotion->SetFrame(style.outMotionFrame);
  glyph->inMotion->SetAlpha(m_Alpha);
  glyph->outMotion->SetAlpha(m_Alpha);
  m_Glyphs.push_back(glyph);
  heights[line] = std::max(heights[line], glyph->height - glyph->originY);
  return true;
}

// Takes size and origin over from the texture. It does not release a texture the glyph had before;
// _JoinDashes does that itself.
void CStringTexture::_SetGlyphTexture(STRING_GLYPH* glyph, CTextureText* texture) {
  glyph->texture = texture;
  const SIZE size = texture->GetSize();
  const POINT origin = texture->GetTextOrigin();
  glyph->width = size.cx;
  glyph->height = size.cy;
  glyph->originX = origin.x;
  glyph->originY = origin.y;
  glyph->inMotion->SetTexture(texture);
  glyph->outMotion->SetTexture(texture);
}

// Dashes standing next to dashes on one line are drawn again with an outline open towards
// their neighbours, so that a run of them reads as one line.
bool CStringTexture::_JoinDashes() {
  for (auto it = m_Glyphs.begin(); it != m_Glyphs.end(); ++it) {
    STRING_GLYPH* dash = *it;
    // The glyph's type stays 2 after joining, so dashes joined earlier are examined again. When a
    // third dash is added to a pair, the second changes from effect 3 to 7.
    if (!IsDash(*dash) || dash->type != 2) continue;
    auto joined = [dash](auto at) { return IsDash(**at) && (*at)->line == dash->line; };
    const bool before = it != m_Glyphs.begin() && joined(std::prev(it));
    const bool after = std::next(it) != m_Glyphs.end() && joined(std::next(it));
    if (!before && !after) continue;
    // In a run of three the first dash gets 4, the middle one 7 and the last one 3.
    const int effect = before && after ? 7 : before ? 3 : 4;
    if (!before) dash->extraAdvance = 1;
    // Everything needed for the new texture is copied before the old one is released, since it may
    // be gone afterwards.
    const CFont font = dash->texture->m_Font;
    const POINT offset = dash->texture->GetEffectOffset();
    const D3DCOLOR effectColor = dash->texture->GetEffectColor();
    const int effectAlpha = dash->texture->GetEffectAlpha();
    m_TextPool->ReleaseTexture(dash->texture);
    // If the next creation fails, the caller clears all glyphs; the null keeps this texture from
    // being released twice.
    dash->texture = nullptr;
    CTextureText* texture = m_TextPool->CreateTexture(dash->text, font, effect, dash->quality, font.m_TextColor,
                                                      effectColor, effectAlpha, offset.x, offset.y);
    if (!texture) return false;
    _SetGlyphTexture(dash, texture);
    _KeepDisplayState(dash);
  }
  return true;
}

// A new texture hides the motions; a dash joined by added text stays as far in as it was.
void CStringTexture::_KeepDisplayState(STRING_GLYPH* glyph) {
  if (glyph->state == MOTION_STATE_IN || glyph->state == MOTION_STATE_SHOW) glyph->inMotion->Show();
  if (glyph->state == MOTION_STATE_OUT) {
    glyph->outMotion->Show();
    glyph->outMotion->StartOut();
  }
}

// Gives each glyph its offset from the text position and moves both its motions there. The glyphs
// must be in text order, with heights filled for each line they use.
void CStringTexture::_PlaceGlyphs(const std::vector<int>& heights) {
  int x = 0, y = 0, currentLine = 0;
  for (STRING_GLYPH* glyph : m_Glyphs) {
    // One step however many lines lie between: an empty line takes no height.
    if (glyph->line != currentLine) {
      y += heights[currentLine] + m_LineInterval;
      x = 0;
      currentLine = glyph->line;
    }
    glyph->x = x;
    // Lines the images up at their bottom edges. With a line height of 26, an image 28 high whose
    // body starts at 2 gets y -2, which puts the body at the top of the line.
    glyph->y = y + heights[glyph->line] - glyph->height;
    glyph->inMotion->SetPosition(m_PosX + glyph->x, m_PosY + glyph->y);
    glyph->outMotion->SetPosition(m_PosX + glyph->x, m_PosY + glyph->y);
    // The margin left of the body is taken off, so neighbouring images overlap there: width 28
    // with origin 2 advances by 26, or 27 for the first dash of a run.
    x += glyph->width - glyph->originX + glyph->extraAdvance;
  }
}

// Returns the motions to the current factory and the texture to the current pool, so these should
// be the ones that made them.
void CStringTexture::_ReleaseGlyph(STRING_GLYPH* glyph) {
  if (glyph->inMotion) m_MotionFactory->Release(glyph->inMotion);
  if (glyph->outMotion) m_MotionFactory->Release(glyph->outMotion);
  if (glyph->texture) m_TextPool->ReleaseTexture(glyph->texture);
  delete glyph;
}

void CStringTexture::_ReleaseGlyphs() {
  // The active list holds plain pointers to the glyphs' motions and must be emptied before those
  // are released.
  m_ActiveMotions.clear();
  for (STRING_GLYPH* glyph : m_Glyphs) _ReleaseGlyph(glyph);
  m_Glyphs.clear();
}

// ---- Display ----

namespace {

// The in and out sequences differ only in these.
struct InSequence {
  static int Wait(const STRING_GLYPH& glyph) { return glyph.inWait; }
  static CMotionTextureBase* Motion(const STRING_GLYPH& glyph) { return glyph.inMotion; }
  // A shown glyph counts as started, so StartIn after AddText brings in the new glyphs and leaves
  // the old ones alone.
  static bool Started(int state) { return state == MOTION_STATE_IN || state == MOTION_STATE_SHOW; }
};

struct OutSequence {
  static int Wait(const STRING_GLYPH& glyph) { return glyph.outWait; }
  static CMotionTextureBase* Motion(const STRING_GLYPH& glyph) { return glyph.outMotion; }
  static bool Started(int state) { return state == MOTION_STATE_OUT || state == MOTION_STATE_HIDE; }
};

}  // namespace

// Keeps a motion from being listed twice, which would update and draw it twice a frame.
void CStringTexture::_AddActive(CMotionTextureBase* motion) {
  if (std::find(m_ActiveMotions.begin(), m_ActiveMotions.end(), motion) == m_ActiveMotions.end())
    m_ActiveMotions.push_back(motion);
}

// m_WaitCount tells the phase: 0 starts the next glyph, a positive value counts frames, and -1
// means all glyphs have had their turn. The wait of the glyph just started delays the one after
// it: with wait 3 the next starts three frames later, with wait 1 on the next frame.
template <class Sequence>
void CStringTexture::_UpdateSequence() {
  constexpr bool kIn = std::is_same_v<Sequence, InSequence>;
  // The sequence ends only when no motion is running any more; Show or Hide then sets the final
  // state and rebuilds the active list.
  if (m_WaitCount == -1) {
    for (const STRING_GLYPH* glyph : m_Glyphs)
      if (CMotionTextureBase* motion = Sequence::Motion(*glyph); motion && motion->IsMotion()) return;
    if (kIn)
      Show();
    else
      Hide();
    return;
  }
  if (m_WaitCount > 0) {
    if (++m_WaitCount >= m_CurrentWait) m_WaitCount = 0;
    return;
  }
  m_CurrentWait = 0;
  int index = 0;
  for (STRING_GLYPH* glyph : m_Glyphs) {
    if (index++ < m_NextGlyph) continue;
    m_CurrentWait = Sequence::Wait(*glyph);
    ++m_NextGlyph;
    if (m_CurrentWait == 0 || Sequence::Started(glyph->state)) continue;  // wait 0 started with the sequence
    if (CMotionTextureBase* motion = Sequence::Motion(*glyph)) {
      _AddActive(motion);
      if (kIn)
        motion->StartIn();
      else
        motion->StartOut();
      glyph->state = kIn ? MOTION_STATE_IN : MOTION_STATE_OUT;
    }
    // At most one waiting glyph starts per call.
    break;
  }
  // An empty text gets here at once, so it too ends in the shown or hidden state on the following
  // update.
  if (m_NextGlyph >= static_cast<int>(m_Glyphs.size())) {
    m_WaitCount = -1;
  } else if (++m_WaitCount >= m_CurrentWait) {
    m_WaitCount = 0;
  }
}

void CStringTexture::Update() {
  if (m_State == MOTION_STATE_IN) _UpdateSequence<InSequence>();
  if (m_State == MOTION_STATE_OUT) _UpdateSequence<OutSequence>();
  // Runs after the sequence step, so a motion started in this frame also gets its first update in
  // it.
  for (CMotionTextureBase* motion : m_ActiveMotions) motion->Update();
}

// Hidden text draws nothing because its active list is empty.
void CStringTexture::Draw() {
  for (CMotionTextureBase* motion : m_ActiveMotions) motion->Draw();
}

// Called while the text is leaving, it hides everything and begins again; called on shown text, it
// starts only the glyphs not yet in.
void CStringTexture::StartIn() {
  if (m_State == MOTION_STATE_IN) return;
  if (m_State == MOTION_STATE_OUT) Hide();
  m_State = MOTION_STATE_IN;
  m_NextGlyph = m_WaitCount = m_CurrentWait = 0;
  int index = 0, firstWaiting = -1;
  bool firstFound = false;
  for (STRING_GLYPH* glyph : m_Glyphs) {
    const int at = index++;
    if (InSequence::Started(glyph->state)) continue;
    if (!firstFound) m_NextGlyph = at;
    firstFound = true;
    CMotionTextureBase* motion = glyph->inMotion;
    motion->Hide();
    motion->SetAlpha(m_Alpha);
    // Glyphs without a wait all start together here, wherever they stand in the text; the others
    // are left to _UpdateSequence.
    if (glyph->inWait == 0) {
      _AddActive(motion);
      motion->StartIn();
      glyph->state = MOTION_STATE_IN;
    } else if (firstWaiting < 0) {
      firstWaiting = at;
    }
  }
  // Skips leading glyphs that have just started: with waits 0, 0, 1 the sequence goes on at glyph
  // 2.
  if (m_NextGlyph == 0 && firstWaiting >= 0) m_NextGlyph = firstWaiting;
  Update();
}

// Does nothing on text that is hidden or already leaving.
void CStringTexture::StartOut() {
  if (m_State == MOTION_STATE_HIDE || m_State == MOTION_STATE_OUT) return;
  // Text still entering is shown completely first, so that all its glyphs take part in leaving.
  if (m_State == MOTION_STATE_IN) Show();
  m_State = MOTION_STATE_OUT;
  m_NextGlyph = m_WaitCount = m_CurrentWait = 0;
  m_ActiveMotions.clear();
  int index = 0, firstWaiting = -1;
  bool firstFound = false;
  for (STRING_GLYPH* glyph : m_Glyphs) {
    const int at = index++;
    if (!firstFound && !OutSequence::Started(glyph->state)) {
      m_NextGlyph = at;
      firstFound = true;
    }
    CMotionTextureBase* motion = glyph->outMotion;
    // The out motions replace the in motions for all glyphs at once; a glyph still waiting for its
    // turn stays visible through its out motion.
    motion->Show();
    motion->SetAlpha(m_Alpha);
    _AddActive(motion);
    if (glyph->outWait == 0) {
      motion->StartOut();
      glyph->state = MOTION_STATE_OUT;
    } else if (firstWaiting < 0) {
      firstWaiting = at;
    }
  }
  if (m_NextGlyph == 0 && firstWaiting >= 0) m_NextGlyph = firstWaiting;
  Update();
}

void CStringTexture::Show() {
  if (m_State == MOTION_STATE_SHOW) return;
  m_State = MOTION_STATE_SHOW;
  m_NextGlyph = m_WaitCount = m_CurrentWait = 0;
  m_ActiveMotions.clear();
  for (STRING_GLYPH* glyph : m_Glyphs) {
    glyph->inMotion->SetAlpha(m_Alpha);
    glyph->inMotion->Show();
    _AddActive(glyph->inMotion);
    glyph->state = MOTION_STATE_SHOW;
  }
}

// The motions themselves are left as they are; StartIn hides each in motion before it starts it.
void CStringTexture::Hide() {
  if (m_State == MOTION_STATE_HIDE) return;
  m_State = MOTION_STATE_HIDE;
  m_NextGlyph = m_WaitCount = m_CurrentWait = 0;
  m_ActiveMotions.clear();
  for (STRING_GLYPH* glyph : m_Glyphs) glyph->state = MOTION_STATE_HIDE;
}

// Both motions are moved, so a glyph does not jump when the out motion takes over from the in
// motion.
void CStringTexture::SetPosition(int x, int y) {
  m_PosX = x;
  m_PosY = y;
  for (STRING_GLYPH* glyph : m_Glyphs) {
    glyph->inMotion->SetPosition(x + glyph->x, y + glyph->y);
    glyph->outMotion->SetPosition(x + glyph->x, y + glyph->y);
  }
}

void CStringTexture::SetAlpha(int alpha) {
  m_Alpha = std::clamp(alpha, 0, 255);
  for (STRING_GLYPH* glyph : m_Glyphs) {
    glyph->inMotion->SetAlpha(m_Alpha);
    glyph->outMotion->SetAlpha(m_Alpha);
  }
}

void CStringTexture::GetPosition(int* position) {
  position[0] = m_PosX;
  position[1] = m_PosY;
}

void CStringTexture::GetSize(int* size) {
  size[0] = size[1] = 0;
  if (m_Glyphs.empty()) return;  // no glyph covers anything, wherever the text stands
  int width = 0, height = 0;
  for (STRING_GLYPH* glyph : m_Glyphs) {
    int x = 0, y = 0;
    glyph->inMotion->GetPosition(&x, &y);
    width = std::max(width, glyph->width + x);
    height = std::max(height, glyph->height + y);
  }
  // The motions stand at absolute positions, so the text position is taken off again: at x 100, a
  // glyph at offset 26 with width 28 reaches 154, which gives a width of 54.
  size[0] = width - m_PosX;
  size[1] = height - m_PosY;
}

// ---- Queries ----

STRING_GLYPH* CStringTexture::_FindGlyph(int line, int index) {
  // Counts glyphs of the wanted line only, as the line test comes before the increment; a negative
  // index finds nothing.
  int found = 0;
  for (STRING_GLYPH* glyph : m_Glyphs)
    if (glyph->line == line && found++ == index) return glyph;
  return nullptr;
}

// This is the corner of the image; adding the values of GetCharExtent gives the start of the
// character's body.
bool CStringTexture::GetCharPosition(int line, int index, int* position) {
  position[0] = position[1] = 0;
  const STRING_GLYPH* glyph = _FindGlyph(line, index);
  if (!glyph) return false;
  position[0] = m_PosX + glyph->x;
  position[1] = m_PosY + glyph->y;
  return true;
}

bool CStringTexture::GetCharSize(int line, int index, int* size) {
  size[0] = size[1] = 0;
  const STRING_GLYPH* glyph = _FindGlyph(line, index);
  if (!glyph) return false;
  size[0] = glyph->width;
  size[1] = glyph->height;
  return true;
}

bool CStringTexture::GetCharExtent(int line, int index, int* extent) {
  extent[0] = extent[1] = 0;
  const STRING_GLYPH* glyph = _FindGlyph(line, index);
  if (!glyph) return false;
  extent[0] = glyph->originX;
  extent[1] = glyph->originY;
  return true;
}

bool CStringTexture::GetCharText(int line, int index, std::string& text) {
  text.clear();
  const STRING_GLYPH* glyph = _FindGlyph(line, index);
  if (!glyph) return false;
  text = glyph->text;
  return true;
}

// Empty lines count only when a glyph follows them: "A\n\nB" gives 3, "A\n" gives 1.
int CStringTexture::GetLineCount() {
  int count = 0;
  for (const STRING_GLYPH* glyph : m_Glyphs) count = std::max(count, glyph->line + 1);
  return count;
}

int CStringTexture::GetCharCount(int line) {
  return static_cast<int>(
      std::count_if(m_Glyphs.begin(), m_Glyphs.end(), [line](const STRING_GLYPH* g) { return g->line == line; }));
}

// AddText uses this as the byte column to continue from; one single-byte and one double-byte
// character give 3.
int CStringTexture::GetLineWidth(int line) {
  int bytes = 0;
  for (const STRING_GLYPH* glyph : m_Glyphs)
    if (glyph->line == line) bytes += static_cast<int>(glyph->text.size());
  return bytes;
}

}  // namespace VostGameSDK4th::GameBase
