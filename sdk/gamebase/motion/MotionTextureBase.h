// A task that draws one texture (or one copied cell of a divided texture) at a position and
// passes between hidden and shown through an "in" and an "out" motion. Derived kinds supply
// only the look of their motions through the hooks OnStartIn ... DrawOut.
#pragma once

#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/graphics3d/TextureSingle.h"

#include <cstdint>

namespace VostGameSDK4th::GameBase {

enum MOTION_STATE : int32_t {
  MOTION_STATE_HIDE = 0,
  MOTION_STATE_IN = 1,
  MOTION_STATE_SHOW = 2,
  MOTION_STATE_OUT = 3,
};

class CMotionTextureBase : public ITask {
 public:
  using ITexture = Base::Graphics::Graphics3D::ITexture;

  CMotionTextureBase() = default;
  CMotionTextureBase(const CMotionTextureBase&) = delete;
  CMotionTextureBase& operator=(const CMotionTextureBase&) = delete;

  void Initialize() override {}
  void Update() override;
  void Draw() override;
  // After a device reset: the copied cell is made and filled again.
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}
  void DrawCapture() override { Draw(); }
  ~CMotionTextureBase() override;

  // One cell (col, row) of `source` divided into cols x rows, copied into a texture of its own.
  virtual void SetDivideTexture(ITexture* source, int cols, int rows, int col, int row);
  // The whole texture (not owned: it must outlive its use).
  virtual void SetTexture(ITexture* texture);
  virtual void Release();
  virtual ITexture* GetTexture() { return m_Texture; }
  virtual void StartIn();
  virtual void StartOut();
  virtual void Show();
  virtual void Hide();
  virtual void SetPosition(int x, int y);
  virtual void SetAlpha(int alpha);
  virtual void SetSrcRect(RECT rect) { m_SrcRect = rect; }
  virtual void SetFrame(int frame) { m_Frame = frame; }
  virtual bool IsVisible() { return m_State != MOTION_STATE_HIDE; }
  virtual bool IsMotion() { return IsIn() || IsOut(); }
  virtual bool IsIn() { return m_State == MOTION_STATE_IN; }
  virtual bool IsOut() { return m_State == MOTION_STATE_OUT; }
  virtual void GetPosition(int* x, int* y);
  virtual int GetAlpha() { return m_Alpha; }
  virtual RECT GetSrcRect() { return m_SrcRect; }
  virtual int GetFrame() { return m_Frame; }
  virtual void OnStartIn() {}
  virtual void OnEndIn() {}
  virtual void OnStartOut() {}
  virtual void OnEndOut() {}
  virtual void OnShow() {}
  virtual void OnHide() {}
  // True when the motion has finished.
  virtual bool UpdateIn() { return true; }
  virtual void DrawIn(const D3DMATRIX*) {}
  virtual bool UpdateOut() { return true; }
  virtual void DrawOut(const D3DMATRIX*) {}
  virtual void UpdateShow() {}
  virtual void DrawShow(const D3DMATRIX* matrix);
  virtual void UpdateHide() {}
  virtual void DrawHide(const D3DMATRIX*) {}
  virtual void SetMotionParam(int a, int b);
  virtual void GetMotionParam(int* a, int* b);
  virtual void SetPattern(int pattern) { m_Pattern = pattern; }
  virtual int GetPattern() { return m_Pattern; }
  virtual bool IsPatternEnd() { return true; }
  virtual void SetExtraParam(int a, int b);
  virtual void GetExtraParam(int* a, int* b);
  // Draws the current state under the caller's placement matrix.
  virtual void DrawTransform(const D3DMATRIX* matrix);

 protected:
  // The drawn rectangle of the texture at (0, 0, w, h) under `matrix`, with `color`.
  void _DrawRect(const D3DMATRIX& matrix, D3DCOLOR color);
  // The caller's matrix followed by the position (plus `dy` pixels down).
  D3DMATRIX _Placed(const D3DMATRIX* matrix, int dy = 0);
  // (alpha << 24) | 0xFFFFFF, the alpha scaled by fade / 256 when given.
  D3DCOLOR _Color() { return D3DCOLOR(m_Alpha) << 24 | 0xFFFFFF; }
  D3DCOLOR _FadeColor(int fade) { return D3DCOLOR(m_Alpha * fade / 256) << 24 | 0xFFFFFF; }
  void _CopyCell();

  ITexture* m_Texture = nullptr;
  Base::Graphics::Graphics3D::CTextureSingle m_CellTexture;
  ITexture* m_DivideSource = nullptr;
  int32_t m_DivideCols = 0, m_DivideRows = 0;
  int32_t m_DivideCol = 0, m_DivideRow = 0;
  MOTION_STATE m_State = MOTION_STATE_HIDE;
  int32_t m_PosX = 0, m_PosY = 0;
  int32_t m_Alpha = 255;
  RECT m_SrcRect{0, 0, 0, 0};
  int32_t m_Frame = 0;
  int32_t m_MotionParam[2] = {0, 0};
  int32_t m_Pattern = -1;
  int32_t m_ExtraParam[2] = {0, 0};
};

// In and out motions end on the first update; in motion it draws as shown, out nothing.
class CNullMotionTexture : public CMotionTextureBase {
 public:
  void DrawIn(const D3DMATRIX* matrix) override { DrawShow(matrix); }
};

// The shared counter rule of every animating kind: each counter runs over the frame count
// between its start and end; in runs forward, out backward from wherever the motion stands,
// shown puts every counter at its end, hidden at its start; the out motion draws as the in
// motion does.
class CCounterMotionTexture : public CMotionTextureBase {
 public:
  void OnStartIn() override { _Rearm(kKeep); }
  void OnStartOut() override { _Rearm(kKeep); }
  // At the end even for a frame count of 0, which the counter takes as 1 step.
  void OnShow() override { _Rearm(kEnd); }
  void OnHide() override { _Rearm(kStart); }
  bool UpdateIn() override;
  bool UpdateOut() override;
  void DrawOut(const D3DMATRIX* matrix) override { DrawIn(matrix); }

 protected:
  using CLinearCounter = Base::Math::CLinearCounter;
  static constexpr int kMaxCounters = 3;
  // Derived kinds register their counters with fixed ranges, in field order.
  void _Track(CLinearCounter* counter, int start, int end);
  // A range that follows a setting, taken at each re-arm.
  void _SetRangeEnd(int index, int end) { m_Tracked[index].end = end; }
  // Called before each re-arm.
  virtual void _UpdateRanges() {}

 private:
  enum Placement { kKeep, kEnd, kStart };
  void _Rearm(Placement placement);
  struct Tracked {
    CLinearCounter* counter;
    int start, end;
  };
  Tracked m_Tracked[kMaxCounters] = {};
  int m_TrackedCount = 0;
};

}  // namespace VostGameSDK4th::GameBase
