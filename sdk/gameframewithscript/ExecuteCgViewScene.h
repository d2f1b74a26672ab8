// The frame's CG gallery: the CGs of the CG list as thumbnails, page by page within their
// categories, from "cfg\CgViewScene.ini". A click on an unlocked CG opens the viewer over the
// gallery; when the viewer closes, the gallery turns to the page of the CG shown last.
#pragma once

#include "sdk/gameframewithscript/LayoutExecuteScene.h"
#include "sdk/gameframewithscript/ThumbnailGrid.h"

#include <memory>

namespace VostGameSDK4th::GameFrameWithScript {

class CExecuteCgViewScene : public CLayoutExecuteScene {
 public:
  // After the return from the viewer, so that the click that closed it does not reach a thumbnail.
  static constexpr int kGuardFrames = 16;
  static constexpr int kCategories = 10, kPagesPerCategory = 10;

  CExecuteCgViewScene();
  ~CExecuteCgViewScene() override;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override;
  void Resume() override;
  void Finalize() override;

  // Shows page 0..9: its buttons, thumbnails and (save and load) the slot files of its places.
  void _SelectSubPage(int page);

  int GetCategory() const { return m_Category; }
  int GetPage() const { return m_Page; }
  bool IsGuarding() const { return m_Guarding; }
  CThumbnailGrid* GetGrid() { return m_pGrid.get(); }

 private:
  // Places on a page; 0 when the file's grid is unusable (no thumbnails then).
  int _PlacesPerPage();
  void _SelectCategory(int category);
  bool _IsUnlocked(const GameLibrary::CG_VIEW_DATA& record);
  void _UpdateThumbnails();
  void _OpenViewer(int place);
  void _PageActions();

  std::unique_ptr<CThumbnailGrid> m_pGrid;
  bool m_GridUsable = false;
  int m_Category = 0;
  int m_Page = 0;
  bool m_Guarding = false;
  int m_GuardFrames = 0;
};

}  // namespace VostGameSDK4th::GameFrameWithScript
