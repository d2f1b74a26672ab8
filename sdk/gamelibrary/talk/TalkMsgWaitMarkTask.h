// The click-wait mark: a looping strip of cells shown once the text is complete.
#pragma once

#include <string>

#include "sdk/gamebase/task/Task.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkMsgWaitMarkTask : public GameBase::ITask {
 public:
  explicit CTalkMsgWaitMarkTask(CConfigData* config) : m_pConfig(config) {}

  void Initialize() override { active = false; }
  // Steps the cell counter while active, wrapping once a frame.
  void Update() override;
  // The current cell at the position, scaled with the screen size.
  void Draw() override;
  void Restore() override {}
  void Suspend() override { m_Image.Unload(); }
  void Resume() override { m_Image.Reload(); }
  void Finalize() override {}

  // A strip of `pattern` cells advanced `speed` cells an update; an image that does not load
  // leaves the mark without cells, never drawn.
  bool SetImage(const std::string& file, int pattern, float speed);
  // No image and no cells: the mark never draws.
  void ReleaseImage();

  int GetPattern() const { return m_Pattern; }
  float GetSpeed() const { return m_Speed; }
  float GetCounter() const { return m_Counter; }
  void SetCounter(float counter) { m_Counter = counter; }
  // The cell drawn now.
  int GetCell() const { return int(m_Counter); }
  bool HasCells() const { return m_Cells.texture != nullptr; }

  int x = 0, y = 0;
  bool active = false;

 private:
  Base::Graphics::Graphics3D::CTextureMulti m_Image;
  GameBase::CDivideTexture m_Cells;
  int m_Pattern = 0;
  float m_Speed = 0.0f;
  float m_Counter = 0.0f;
  CConfigData* m_pConfig;
};

}  // namespace VostGameSDK4th::GameLibrary
