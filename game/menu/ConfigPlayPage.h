// The play page of the settings screen: what skipping skips, what a right click does, and which of
// Space and Return confirms.
#pragma once

#include "game/menu/ConfigPage.h"
#include "game/widget/ScenePictureFiles.h"

namespace Velmora {

class CConfigPlayPage : public IConfigPage {
 public:
  explicit CConfigPlayPage(IConfigPageHost& host) : m_Host(host) {}
  static ScenePictureFiles Pictures();

  void Create() override;
  std::vector<CButtonManager*> Groups() override { return {&m_PlayButtons}; }
  void SyncButtons() override;
  void Act() override;
  void Restore() override { m_PlayButtons.Restore(); }
  void Release() override;

  // Space confirms and Return cancels, or the other way round when `swapped`.
  void SetKeys(bool swapped);

  CPlainButtonSet m_Play;
  CButtonManager m_PlayButtons;

 private:
  IConfigPageHost& m_Host;
};

}  // namespace Velmora
