// The save screen and the load screen: ten pages of ten slots, each with its thumbnail, save
// time, number and a comment typed through the input method. The page keeps what its ten slots
// show (the heading of each slot's live data and its thumbnail), so it draws without file access;
// a slot's whole data is read only when it is loaded or its comment is written.
#pragma once

#include "game/app/GameTask.h"
#include "game/widget/ButtonManager.h"
#include "game/widget/ConfirmationWindow.h"
#include "game/widget/MenuBar.h"
#include "game/widget/ScenePictureFiles.h"
#include "game/widget/ScrollStrip.h"
#include "sdk/base/math/Counter.h"
#include "sdk/gamebase/button/Button.h"
#include "sdk/gamebase/text/EditTextTexture.h"
#include "sdk/gamebase/texture/DivideTexture.h"
#include "sdk/gamelibrary/talk/GameData.h"
#include "sdk/graphics3d/TextureMulti.h"

#include <array>
#include <memory>
#include <string>

namespace Velmora {

// The three files of save slot `number` (1..100) in the save folder of the user data folder.
struct SlotFiles {
  std::string live, sceneStart, thumbnail;
};
SlotFiles GetSlotFiles(int number);

// A comment as stored: up to 30 bytes as typed; longer ones cut after at most 28 bytes on a whole
// Shift-JIS character, followed by the two-byte ellipsis.
std::string ClipComment(const std::string& text);

class CDataScene : public IGameTask {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kPages = 10;
  // Global int 0: the last saved slot's number - 1, -1 when none.
  // The confirmation window's questions.
  static constexpr int kLoadMessage = 2, kSaveMessage = 3, kOverwriteMessage = 4;
  static constexpr int kDisabledAlpha = 80;
  static constexpr int kHintLines = 2;
  // Design rows between slots and buttons, and the pixel rows inside them.
  struct HintRows {
    float top, bottom;
  };
  struct RowSpanPixels {
    int top, bottom;
  };
  // The lines the foot of the page shows while a comment is typed: how typing ends, and how much
  // of a comment is kept.
  static std::array<std::string, kHintLines> TypingHintLines();

  explicit CDataScene(bool load) : m_IsLoad(load) {}
  // The pictures of the load (or save) screen: title, frame, panel, marks, pages, slots,
  // comments and digits.
  static ScenePictureFiles ScenePictures(bool load);
  ~CDataScene() override;
  CDataScene(const CDataScene&) = delete;
  CDataScene& operator=(const CDataScene&) = delete;

  void Initialize() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Suspend() override {}
  void Resume() override {}
  void Finalize() override {}

  void SetPage(int page);
  void _ReadSlot(int index, int page);
  void _WriteSlot(int index, int page);
  void _WriteComment(int index, int page);
  void _LoadSlot(int index);
  void _UpdateSlotButtons();

  // What tests and the owner read.
  bool HoldsData(int index) const { return m_Headings[index].saved; }
  const VostGameSDK4th::GameLibrary::GameDataHeading& Heading(int index) const { return m_Headings[index]; }
  bool HasThumbnail(int index) { return m_Thumbnails[index].IsCreated(); }
  int SlotAlpha(int index) const { return m_SlotButtons.m_Buttons[size_t(index)].alpha; }
  // A comment is being typed: its field is framed and the foot of the page says how typing ends
  // and how much of a comment is kept.
  bool IsTyping();
  // Where each of those lines stands on its plate while a comment is typed, in pixels.
  const RECT& TypingHintPlate(int line) const { return m_HintPlates[line]; }
  // The frame of the field a comment is typed in, in pixels: its text and caret stand inside.
  VostGameSDK4th::Base::Graphics::Graphics3D::RECTF TypingField();

  std::unique_ptr<CConfirmationWindow> m_Confirm;
  CMenuBar m_MenuBar;
  CButtonManager m_PageButtons;
  CButtonManager m_SlotButtons;
  CButtonManager m_CommentButtons;
  int m_EditSlot = -1;
  bool m_CommentActive = false;
  int m_EditingSlot = -1;
  bool m_Editing = false;
  bool m_IsLoad;
  int m_Page = 0;
  int m_PendingSlot = -1;
  VostGameSDK4th::Base::Math::CQuadraticCounter m_PanelZoom;  // per mille
  bool m_PanelClosing = false;

 private:
  using CTextureMulti = VostGameSDK4th::Base::Graphics::Graphics3D::CTextureMulti;
  using CButton = VostGameSDK4th::GameBase::CButton;

  void _LoadPictures();
  void _CreateButtons(float s);
  void _AnswerQuestion();
  void _UpdateComments();
  // True when editing finished this frame.
  bool _UpdateEditing();
  void _UpdatePagesAndSlots();
  void _ClickSlot(int index);
  void _BeginEditing(int index);
  void _FinishEditing();
  void _CancelEditing();
  void _EndEditing();
  bool _ClickedAway();
  RowSpanPixels _HintRowPixels(const HintRows& rows) const;
  // Whether the window shows rows under the page (a 4:3 window), where the lines typing shows go.
  bool _HasLowerBand();
  // The letters of those lines, as tall as where they stand allows.
  int _HintLetters();
  void _PlaceHint();
  void _DrawField();
  void _DrawHint();
  float _EdgeWidth() const;
  void _DrawSlot(int index);
  void _DrawComment(int index);
  void _DrawNumber(int value, int digits, float x, float y, D3DCOLOR color, bool padded);

  CTextureMulti m_Title, m_Frame, m_Panel, m_Overlay;
  VostGameSDK4th::GameLibrary::GameDataHeading m_Headings[kSlots];
  CTextureMulti m_Thumbnails[kSlots];
  CTextureMulti m_Mark;
  CTextureMulti m_PagePicture, m_SlotPicture, m_CommentPicture, m_DigitPicture;
  CButton m_PageButton[kPages];
  CButton m_SlotButton[kSlots];
  VostGameSDK4th::GameBase::CDivideTexture m_Digits;
  CButton m_CommentButton[kSlots];
  std::unique_ptr<VostGameSDK4th::GameBase::CEditTextTexture> m_Comments[kSlots];
  std::unique_ptr<VostGameSDK4th::GameBase::CEditTextTexture> m_EditingHints[kHintLines];
  RECT m_HintPlates[kHintLines]{};
  CScrollStrip m_ScrollStrip;
  int m_ImeGuard = 0;
  float m_Scale = 1.0f;
};

}  // namespace Velmora
