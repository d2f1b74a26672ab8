// What the menu widgets ask of the application object: its configuration, its input, scene
// changes and the feedback sounds. The game's application object implements it; the widgets
// hold it through their mediator link.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "game/core/GameConfigSlot.h"
#include "platform/win32/Windows.h"
#include "sdk/base/app/GameAppBase.h"
#include "sdk/base/file/MissingFileLog.h"
#include "sdk/base/input/Mouse.h"
#include "sdk/base/input/VirtualKey.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/graphics3d/TextureMulti.h"

class IMenuApp {
 public:
  virtual VostGameSDK4th::GameLibrary::CConfigData& GetConfigData() = 0;
  virtual VostGameSDK4th::Base::Input::CVirtualKey& GetVirtualKey() = 0;
  virtual VostGameSDK4th::Base::Input::IMouse& GetMouse() = 0;
  // A transition runs or a scene command waits for the next update.
  virtual bool IsSceneBusy() = 0;
  virtual void JumpScene(int kind, int transition, int frames) = 0;
  // The current scene leaves over a 30-frame fade.
  virtual void PopScene() = 0;
  // Click, cancel and cursor-entering sounds.
  virtual void PlaySystemSound0() = 0;
  virtual void PlaySystemSound1() = 0;
  virtual void PlaySystemSound2() = 0;
  // A story runs under the menus, whose progress the save screen can save.
  virtual bool HasStoryToSave() { return false; }
  virtual ~IMenuApp() = default;
};

using CMenuAppLink = VostGameSDK4th::Base::AppFrame::mediator<IMenuApp>;

// The cursor of a button that must not see the real one.
inline constexpr int kOffScreenCursor = -9999;

// The client size of the calling thread's application window; (0, 0) without one.
SIZE GetMenuClientSize();
// The menus' drawing scale: client width / 1280.
float GetMenuScale();
// A design length on screen, truncated toward zero.
inline int ScaleToPixels(float design, float scale) { return static_cast<int>(design * scale); }
// A picture file as the game's scenes load them: 32-bit with alpha, managed, no colour key;
// only drawn, so shared with another live picture of the same file.
inline constexpr D3DFORMAT kScenePictureFormat = D3DFMT_A8R8G8B8;
inline constexpr D3DPOOL kScenePicturePool = D3DPOOL_MANAGED;
// A missing file is logged with `asker`, the scene's function that asked for it.
bool LoadScenePicture(VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti& texture, const char* file,
                      const VostGameSDK4th::Base::File::FileAsker& asker = VostGameSDK4th::Base::File::FileAsker::Here());
// The pictures a scene always loads: the scene change reads them ahead of the scene
// (CSceneFactory::GetScenePictures) and the scene loads them from the same list.
using ScenePictureFiles = std::vector<std::string>;
// Each picture loaded from the file at its place in the list.
void LoadScenePictures(std::initializer_list<VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti*> pictures,
                       const ScenePictureFiles& files,
                       const VostGameSDK4th::Base::File::FileAsker& asker = VostGameSDK4th::Base::File::FileAsker::Here());
// The colour a picture is drawn in unchanged.
inline constexpr D3DCOLOR kOpaque = 0xFFFFFFFF;
// The menus' background and the frame over it (the title's too).
inline constexpr const char* kMenuBackgroundPicture = "obj\\e000_000.bmp";
inline constexpr const char* kMenuFramePicture = "obj\\d000_002.bmp";
// A rectangle of the colour (alpha-blended) over the current device's whole back buffer.
void FillBackBuffer(D3DCOLOR color);
// A picture at a design position of the 1280-wide screen: scaled by s, then moved to the
// position times s.
D3DMATRIX DesignPlacement(float x, float y, float s);
// A config int of the link's configuration; `fallback` without a link.
int GetMenuConfigInt(IMenuApp* app, int index, int fallback);
