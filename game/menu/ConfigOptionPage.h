// The option page of the settings screen: the option toggle, the extra-content switch (only when
// the archive holds the extra content) and the CG-variant switch, which also shows the story's
// background in the chosen variant at once.
#pragma once

#include "game/menu/ConfigPage.h"
#include "game/widget/ScenePictureFiles.h"

namespace Velmora {

class CConfigOptionPage : public IConfigPage {
 public:
  explicit CConfigOptionPage(IConfigPageHost& host) : m_Host(host) {}
  static ScenePictureFiles Pictures();

  void Create() override;
  // The extra-content group (with the extra content) and the CG-variant group.
  std::vector<CButtonManager*> Groups() override;
  void SyncButtons() override;
  void Act() override;
  void Restore() override { m_OptionToggle.Restore(); }
  void Release() override;
  // The groups, then the option toggle.
  void UpdateCursor(bool click, POINT cursor) override;
  void UpdateGroups() override;
  // The option toggle's mark and button, then the groups' captions.
  void DrawCaptions(const D3DMATRIX& scale) override;

  CPlainButtonSet m_Option, m_Extra, m_Variant;
  CButtonManager2 m_OptionToggle;
  CButtonManager m_ExtraButtons;
  CButtonManager m_VariantButtons;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  using CFadeMotionTexture = VostGameSDK4th::GameBase::CFadeMotionTexture;

  void _OptionAndExtraActions();
  void _VariantActions();
  void _SwitchBackgroundVariant(bool marked);

  CTextureMulti m_ExtraCaptionPicture, m_VariantCaptionPicture;
  CFadeMotionTexture m_ExtraCaption, m_VariantCaption;
  IConfigPageHost& m_Host;
};

}  // namespace Velmora
