// Pictures the scripts show: a whole image, or one cell of an image divided into a grid. Both take
// their image from the frame's texture pool and draw through one matrix of scale, rotation and
// position, with a brightness that is the alpha of the drawing.
#pragma once

#include "sdk/gameframewithscript/GameScript_TaskBase.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamebase/texture/TexturePool.h"

#include <string>

namespace VostGameSDK4th::GameFrameWithScript {

using GameBase::CTexturePool;
using ITexture = GameBase::CTexturePool::ITexture;

// Brightness, scale and rotation of every sprite kind the scripts make. Centres are pixels from
// the sprite's top left corner, rotations 1/1024 of a turn.
struct SCRIPT_SPRITE_FORM {
  int bright = 255;
  float scaleX = 1.0f, scaleY = 1.0f;
  int scaleCenterX = 0, scaleCenterY = 0;
  int rotateX = 0, rotateY = 0, rotateZ = 0;
  int rotateCenterX = 0, rotateCenterY = 0;

  // The defaults after a load: full brightness, no scale or rotation, both centres in the middle.
  void Reset(int width, int height);
  // Scale about the scale centre, then the yaw-pitch-roll rotation about the rotation centre.
  D3DMATRIX ScaleRotateMatrix() const;
  // White with the brightness as alpha.
  DWORD Color() const { return DWORD(bright) << 24 | 0xFFFFFF; }
};

// The brightness the scripts may set.
int ClampBright(int bright);

class CGameScript_SpriteTask : public CGameScript_TaskBase {
 public:
  explicit CGameScript_SpriteTask(CTexturePool* pool) : m_Pool(pool) {}
  ~CGameScript_SpriteTask() override;
  CGameScript_SpriteTask(const CGameScript_SpriteTask&) = delete;
  CGameScript_SpriteTask& operator=(const CGameScript_SpriteTask&) = delete;

  void Draw() override;

  // False (the task then empty) when the image cannot be had.
  bool Load(const std::string& fileName, bool colorKey);
  SIZE GetSize();
  void SetPosition(int x, int y) { m_X = x, m_Y = y; }
  POINT GetPosition() const { return POINT{m_X, m_Y}; }

  bool m_Linear = false;
  SCRIPT_SPRITE_FORM m_Form;

 private:
  CTexturePool* m_Pool;
  bool m_Loaded = false;
  ITexture* m_Texture = nullptr;
  int m_X = 0, m_Y = 0;
};

class CGameScript_DivideSpriteTask : public CGameScript_TaskBase {
 public:
  explicit CGameScript_DivideSpriteTask(CTexturePool* pool) : m_Pool(pool) {}
  ~CGameScript_DivideSpriteTask() override { Release(); }
  CGameScript_DivideSpriteTask(const CGameScript_DivideSpriteTask&) = delete;
  CGameScript_DivideSpriteTask& operator=(const CGameScript_DivideSpriteTask&) = delete;

  void Draw() override;

  bool Load(const std::string& fileName, bool colorKey, int columns, int rows);
  void Release();
  // One cell's size.
  SIZE GetSize();
  void SetPosition(int x, int y) { m_X = x, m_Y = y; }
  POINT GetPosition() const { return POINT{m_X, m_Y}; }
  // Inside a parent's transform: its matrix applied after the sprite's, its alpha multiplied in.
  void DrawWithParent(int alpha, const D3DMATRIX& parent);

  bool m_Linear = false;
  SCRIPT_SPRITE_FORM m_Form;
  int m_CellColumn = 0, m_CellRow = 0;

 private:
  void _Draw(const D3DMATRIX& matrix, DWORD color);

  CTexturePool* m_Pool;
  bool m_Loaded = false;
  ITexture* m_Texture = nullptr;
  GameBase::CDivideTexture m_Cells;
  int m_X = 0, m_Y = 0;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
