// A Shift-JIS text shown as one glyph texture per character, laid out in lines, each glyph
// entering and leaving through motion textures of its own (the typing effect of the message
// window). No markup: the line feed is the only control byte.
#pragma once

#include "sdk/gamebase/motion/MotionTextureFactory.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics2d/font/Font.h"
#include "sdk/graphics3d/TextureText.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameBase {

// One laid-out character.
struct STRING_GLYPH {
  std::string text;  // one byte, or the two of a double-byte character
  int32_t line = 0;
  int32_t x = 0, y = 0;  // offset of the image from the text position
  int32_t extraAdvance = 0;  // 1 for the first dash of a joined run drawn with an outline
  int32_t inWait = 0, outWait = 0;
  Base::Graphics::Graphics3D::CTextureText* texture = nullptr;  // shared through the text pool
  int32_t quality = 2, type = 2;  // as rendered; the type before any dash joining
  int32_t width = 0, height = 0;
  int32_t originX = 0, originY = 0;  // where the character's body starts inside the image
  CMotionTextureBase* inMotion = nullptr;
  CMotionTextureBase* outMotion = nullptr;
  int32_t state = MOTION_STATE_HIDE;
};

// Which values of a STRING_STYLE override the texture's defaults.
enum STRING_STYLE_FLAG : int32_t {
  STRING_STYLE_FONT = 0x001,
  STRING_STYLE_IN_MOTION = 0x002,
  STRING_STYLE_OUT_MOTION = 0x004,
  STRING_STYLE_QUALITY = 0x010,
  STRING_STYLE_SHADOW_OFFSET = 0x020,
  STRING_STYLE_SHADOW_COLOR = 0x040,
  STRING_STYLE_SHADOW_PARAM = 0x080,
  STRING_STYLE_IN_WAIT = 0x100,
  STRING_STYLE_OUT_WAIT = 0x200,
  STRING_STYLE_TYPE = 0x400,
};

// An override for the character at (line, column) of the next layout; the column counts
// characters of the laid-out line from 0.
struct STRING_STYLE {
  int32_t line = 0;
  int32_t column = 0;
  int32_t flags = 0;
  Base::Graphics::Graphics2D::CFont font;
  int32_t inMotionKind = 0, inMotionFrame = 0;
  int32_t outMotionKind = 0, outMotionFrame = 0;
  int32_t inWait = 0;
  int32_t outWait = 0;
  int32_t quality = 2;
  int32_t type = 2;
  int32_t shadowOffsetX = 0, shadowOffsetY = 0;
  DWORD shadowColor = 0;
  int32_t shadowParam = 0;
};

class CStringTexture : public ITask {
 public:
  using CFont = Base::Graphics::Graphics2D::CFont;
  using CTextureTextPool = Base::Graphics::Graphics3D::CTextureTextPool;

  CStringTexture();
  CStringTexture(const CStringTexture&) = delete;
  CStringTexture& operator=(const CStringTexture&) = delete;

  // Glyph textures render themselves again after a device reset.
  void Initialize() override {}
  void Update() override;
  void Draw() override;
  void Restore() override {}
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }
  ~CStringTexture() override;

  // Defaults of the glyphs made from now on.
  virtual void SetFontQuality(int quality) { m_Quality = quality; }
  virtual void SetFontFace(int face);
  virtual void SetFontType(int type) { m_Type = type; }
  virtual void SetTextColor(DWORD color) { m_Font.m_TextColor = color; }
  virtual void SetShadowOffset(int x, int y);
  virtual void SetShadowColor(DWORD color) { m_ShadowColor = color; }
  virtual void SetShadowParam(int param) { m_ShadowParam = param; }
  virtual void SetCharInterval(int interval) { m_CharInterval = interval; }
  virtual void SetLineInterval(int interval) { m_LineInterval = interval; }
  virtual void SetMaxCharNum(int bytes) { m_MaxCharNum = bytes; }
  virtual void SetMaxLineNum(int lines) { m_MaxLineNum = lines; }
  virtual void SetInMotionKind(int kind) { m_InMotionKind = kind; }
  virtual void SetOutMotionKind(int kind) { m_OutMotionKind = kind; }
  virtual void SetInMotionFrame(int frame) { m_InMotionFrame = frame; }
  virtual void SetOutMotionFrame(int frame) { m_OutMotionFrame = frame; }
  virtual void SetInWait(int wait) { m_InWait = wait; }
  virtual void SetOutWait(int wait) { m_OutWait = wait; }
  virtual int GetFontQuality() { return m_Quality; }
  virtual int GetFontFace() { return m_FontFace; }
  virtual int GetFontType() { return m_Type; }
  virtual DWORD GetTextColor() { return m_Font.m_TextColor; }
  virtual void GetShadowOffset(int* offset);
  virtual DWORD GetShadowColor() { return m_ShadowColor; }
  virtual int GetShadowParam() { return m_ShadowParam; }
  virtual int GetCharInterval() { return m_CharInterval; }
  virtual int GetLineInterval() { return m_LineInterval; }
  virtual int GetMaxCharNum() { return m_MaxCharNum; }
  virtual int GetMaxLineNum() { return m_MaxLineNum; }
  // How far the effect reaches beyond the glyphs' bodies (x, y).
  virtual void GetDrawMargin(int* margin);
  // The default font; owners set its size and colour through it.
  virtual CFont* GetFont() { return &m_Font; }

  // One-shot overrides for the character at (line, column) of the next layout.
  virtual void ClearCharStyle();
  virtual void SetCharFont(int line, int column, const CFont& font);
  virtual void SetCharQuality(int line, int column, int quality);
  virtual void SetCharType(int line, int column, int type);
  virtual void SetCharShadowOffset(int line, int column, int x, int y);
  virtual void SetCharShadowColor(int line, int column, DWORD color);
  virtual void SetCharShadowParam(int line, int column, int param);
  virtual void SetCharInMotion(int line, int column, int kind, int frames);
  virtual void SetCharOutMotion(int line, int column, int kind, int frames);
  virtual void SetCharInWait(int line, int column, int wait);
  virtual void SetCharOutWait(int line, int column, int wait);

  virtual void SetPosition(int x, int y);
  virtual void SetAlpha(int alpha);
  virtual void GetPosition(int* position);
  virtual int GetAlpha() { return m_Alpha; }
  // Width and height of the area the glyphs cover, from the text position.
  virtual void GetSize(int* size);

  virtual void Clear();
  // Replaces the text; false (and empty) when a glyph cannot be rendered.
  virtual bool SetText(const std::string& text);
  // Continues the text after its last glyph; the glyphs already there keep their state.
  virtual void AddText(const std::string& text);

  // The glyphs enter (or leave) one after another, each its wait after the one before.
  virtual void StartIn();
  virtual void StartOut();
  virtual void Show();
  virtual void Hide();
  virtual bool IsVisible() { return m_State != MOTION_STATE_HIDE; }
  virtual bool IsMotion() { return IsIn() || IsOut(); }
  virtual bool IsIn() { return m_State == MOTION_STATE_IN; }
  virtual bool IsOut() { return m_State == MOTION_STATE_OUT; }

  // Queries on the index-th glyph of a line; false and (0, 0) or "" when there is none.
  virtual bool GetCharPosition(int line, int index, int* position);
  virtual bool GetCharSize(int line, int index, int* size);
  virtual bool GetCharExtent(int line, int index, int* extent);
  virtual bool GetCharText(int line, int index, std::string& text);
  virtual int GetLineCount();
  virtual int GetCharCount(int line);
  // The byte column a line reaches (a double-byte character counts 2).
  virtual int GetLineWidth(int line);

  virtual void SetMotionTextureFactory(IMotionTextureFactory* factory) { m_MotionFactory = factory; }
  virtual IMotionTextureFactory* GetMotionTextureFactory() { return m_MotionFactory; }

  // The glyph cache; the process's own unless a test gives one.
  void SetTextPool(CTextureTextPool* pool) { m_TextPool = pool; }
  const std::list<STRING_GLYPH*>& GetGlyphs() const { return m_Glyphs; }
  const std::list<STRING_STYLE*>& GetCharStyles() const { return m_Styles; }
  const std::string& GetText() const { return m_Text; }

 private:
  // Where the layout continues: line, byte column and character index.
  struct LayoutCursor {
    int line;
    int column;
    int index;
  };
  STRING_STYLE* _FindStyle(int line, int column);
  STRING_STYLE* _Style(int line, int column, int flag);
  // The texture's defaults with the overrides of the style at (line, column).
  STRING_STYLE _ResolveStyle(int line, int column);
  bool _LayoutPass(const std::string& text, LayoutCursor cursor, std::vector<int>& heights);
  bool _CreateGlyph(const std::string& character, int line, int column, std::vector<int>& heights);
  void _SetGlyphTexture(STRING_GLYPH* glyph, Base::Graphics::Graphics3D::CTextureText* texture);
  bool _JoinDashes();
  void _KeepDisplayState(STRING_GLYPH* glyph);
  void _PlaceGlyphs(const std::vector<int>& heights);
  void _ReleaseGlyph(STRING_GLYPH* glyph);
  void _ReleaseGlyphs();
  STRING_GLYPH* _FindGlyph(int line, int index);
  void _AddActive(CMotionTextureBase* motion);
  // One frame of the in or out sequence.
  template <class Direction>
  void _UpdateSequence();
  template <class Direction>
  void _StartSequence();

  IMotionTextureFactory* m_MotionFactory;
  CMotionTextureFactory m_DefaultFactory;
  std::vector<CMotionTextureBase*> m_ActiveMotions;
  std::list<STRING_GLYPH*> m_Glyphs;
  std::list<STRING_STYLE*> m_Styles;
  int32_t m_PendingLineFeeds = 0;
  std::string m_Text;
  int32_t m_PosX = 0, m_PosY = 0;
  int32_t m_Alpha = 255;
  CFont m_Font;
  int32_t m_FontFace = 0;
  int32_t m_Quality = 2;
  int32_t m_Type = 2;
  DWORD m_ShadowColor = 0xFF000000;
  int32_t m_ShadowOffsetX = 2, m_ShadowOffsetY = 2;
  int32_t m_ShadowParam = 255;
  int32_t m_CharInterval = 0;
  int32_t m_LineInterval = 4;
  int32_t m_MaxCharNum = 40;
  int32_t m_MaxLineNum = 3;
  int32_t m_InMotionKind = 0, m_OutMotionKind = 0;
  int32_t m_InMotionFrame = 0, m_OutMotionFrame = 0;
  int32_t m_InWait = 1, m_OutWait = 0;
  int32_t m_State = MOTION_STATE_HIDE;
  int32_t m_NextGlyph = 0;
  int32_t m_WaitCount = 0;
  int32_t m_CurrentWait = 0;
  CTextureTextPool* m_TextPool;
};

}  // namespace VostGameSDK4th::GameBase
