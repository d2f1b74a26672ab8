// A page of the settings screen: one kind of setting, with its buttons, what they write into the
// live configuration and how they show it. The screen shows every page at once; it holds the
// header buttons, the captions the pages' buttons light, and the order in which the pages'
// groups are fed the cursor, drawn and acted on.
#pragma once

#include "game/menu/PlainButtonSet.h"
#include "game/widget/ButtonManager.h"
#include "sdk/gamebase/motion/ZoomMotionTexture.h"

#include <span>
#include <string>
#include <vector>

namespace Velmora {

class CApp;

// The colour the settings screen draws its pictures with: their own.
inline constexpr D3DCOLOR kConfigPictureColour = 0xFFFFFFFF;

// What a page reaches through the screen that holds it.
class IConfigPageHost {
 public:
  virtual CApp& App() = 0;
  // The design-to-window scale of the screen.
  virtual float Scale() = 0;
  // Caption `index` of the screen's captions.
  virtual VostGameSDK4th::GameBase::CFadeMotionTexture& Caption(int index) = 0;
  // The application applies its configuration; then, unless `syncButtons` is false, every page's
  // buttons show it.
  virtual void Apply(bool syncButtons) = 0;
  // The test sounds stop and close.
  virtual void StopTestSounds() = 0;

  // Configuration int `index` of the application.
  int& Config(int index);
  // The archive holds the extra content (content flag 3).
  bool HasExtraContent();
  // Mouse and keyboard ignore input for a while after a command that changes much.
  void GuardInput();
  // A picture at a design position, scaled by the screen's scale times (sx, sy).
  void DrawPicture(VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti& picture, float x, float y, float sx = 1,
                   float sy = 1);

 protected:
  ~IConfigPageHost() = default;
};

class IConfigPage {
 public:
  virtual ~IConfigPage() = default;
  // Its pictures loaded, its buttons and own captions made at the screen's scale and put into its
  // groups, the groups open.
  virtual void Create() = 0;
  // Its button groups, in drawing order.
  virtual std::vector<CButtonManager*> Groups() = 0;
  // Each button checked or not as the configuration says.
  virtual void SyncButtons() {}
  // What this frame's clicks and releases on its buttons ask for.
  virtual void Act() = 0;
  // After a device reset.
  virtual void Restore() {}
  // Buttons, groups, captions and pictures released before a window change.
  virtual void Release() = 0;
  // The screen's frame steps, over Groups() unless a page has more to feed or draw.
  virtual void UpdateCursor(bool click, POINT cursor);
  virtual void UpdateGroups();
  virtual void DrawButtons(const D3DMATRIX& scale);
  virtual void DrawCaptions(const D3DMATRIX& scale);
};

// The buttons of `layouts` made from `picture` seen as `columns` columns, at the host's scale, and
// put into `group`, each with its caption of the host's captions (`caption` of its layout) or
// `shared`; the group opened.
void CreatePageButtons(IConfigPageHost& host, CPlainButtonSet& set, CButtonManager& group, const std::string& picture,
                       std::span<const PlainButtonLayout> layouts, int columns, CMotionTextureBase* shared = nullptr);
// The group emptied and closed, the buttons and their picture released.
void ReleasePageButtons(CPlainButtonSet& set, CButtonManager& group);
// The group emptied and closed.
void EmptyPageGroup(CButtonManager& group);
// `caption` shows cell `cell` of `picture` seen as `cells` columns, at a design position, opaque,
// fading over 15 frames.
void SetCaption(VostGameSDK4th::GameBase::CFadeMotionTexture& caption,
                VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti& picture, int cells, int cell, float x, float y,
                float s);

}  // namespace Velmora
