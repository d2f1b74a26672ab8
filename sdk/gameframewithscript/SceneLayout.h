// What the frame's layout-file scenes share: the records of their "cfg\" files ("#object",
// "#page_frame_num", "#frame", "#page_show_object" and the button records of places 0-29), the
// pictures, buttons and hover captions built from them, the grid check and the page switch.
// The scenes add their own records through a handler and drive input through their frame.
#pragma once

#include "sdk/gameframewithscript/GameScript_ButtonSpriteTask.h"
#include "sdk/gameframewithscript/LayoutRecordReader.h"
#include "sdk/gamebase/motion/MotionTextureBase.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace VostGameSDK4th::GameFrameWithScript {

// A button key of a layout file, the place it fills and the button kind made there (-1: none).
struct SCENE_BUTTON_KEY {
  const char* key;
  int place;
  int kind;
};
// Places 0-29: navigation, return, "#button_init" (no button), categories and pages.
extern const std::vector<SCENE_BUTTON_KEY> kSceneButtonKeys;

// The five caption lines that end a button record (and the settings scene's slider record): file;
// position; two lines of fields nothing uses; the motion kind.
struct SCENE_CAPTION_RECORD {
  std::string file;
  int x = 0, y = 0;
  int unused[4] = {};
  int kind = 0;
};

// The thirteen lines of a button record.
struct SCENE_BUTTON_RECORD {
  SCRIPT_LAYOUT_BUTTON button;
  SCENE_CAPTION_RECORD caption;
};

// The 23-line "#frame" of the galleries: back and front buttons, thumbnail and caption of each
// place, at place 0 and the step between places.
struct SCENE_FRAME {
  enum PART : int { PART_BACK = 0, PART_FRONT = 1, PART_THUMBNAIL = 2, PART_CAPTION = 3 };
  SCRIPT_LAYOUT_BUTTON back, front;  // their positions unused: see origin
  int origin[4][2] = {};
  int step[4][2] = {};
  int captionKind = 0;
};

// One caption place: its own picture and motion, or the index of the place whose caption it shows.
struct SCENE_CAPTION {
  std::string file;
  ITexture* texture = nullptr;
  std::unique_ptr<GameBase::CMotionTextureBase> motion;
  int share = -1;
};

class CSceneLayout {
 public:
  static constexpr int kPlaces = 100;
  static constexpr int kCaptionPlaces = 110;
  static constexpr int kPages = 100;  // 10 categories x 10 pages
  static constexpr int kMaxGridPlaces = 500;
  static constexpr int kCaptionFrames = 20;
  enum RECORDS : unsigned {
    RECORD_OBJECT = 1,
    RECORD_PAGE_FRAME_NUM = 2,
    RECORD_FRAME = 4,
    RECORD_PAGE_SHOW_OBJECT = 8,
  };
  // A scene's own record: true when the key was its own (the handler read the record).
  using RecordHandler = std::function<bool(const std::string& key, CLayoutRecordReader& reader)>;

  explicit CSceneLayout(CTexturePool* pool, int captionPlaces = kCaptionPlaces);
  ~CSceneLayout();
  CSceneLayout(const CSceneLayout&) = delete;
  CSceneLayout& operator=(const CSceneLayout&) = delete;

  // Reads the file: the shared records named by `records`, the button keys given, then the scene's
  // own. False when the file cannot be read (nothing is built).
  bool Read(const std::string& path, unsigned records, const std::vector<SCENE_BUTTON_KEY>& buttonKeys,
            const RecordHandler& own = nullptr);
  // The button of a record at a place with a kind, and its caption; false when the image fails.
  bool BuildButton(int place, int kind, const SCENE_BUTTON_RECORD& record);
  static void ReadButtonRecord(CLayoutRecordReader& reader, SCENE_BUTTON_RECORD& record);
  static void ReadCaptionRecord(CLayoutRecordReader& reader, SCENE_CAPTION_RECORD& caption);
  // The lines of a "#frame" record after any the scene reads first (the save scene's grid line).
  static void ReadFrameRecord(CLayoutRecordReader& reader, SCENE_FRAME& frame);
  // The caption of a place (a button's, or a slider's in the settings scene): the place's earlier
  // caption handed back, then shared with an earlier place of the same file at the same position,
  // or its own picture and motion of the kind.
  void BuildCaption(int place, const SCENE_CAPTION_RECORD& record);

  // Deletes the button of a place: the place shows nothing and takes no input.
  void RemoveButton(int place) {
    if (_InRange(place, kPlaces)) m_Buttons[place].reset();
  }

  // The "#page_frame_num" grid as the list scenes use it: false (logged once with the file name)
  // below one column or row or above 500 places.
  bool CheckGrid(const std::string& path);
  // Shows the page picture of (category, page) and hides the other 99.
  void ShowPage(int category, int page);
  // The category buttons (places 10-19) as one radio group; the page buttons (20-29) below the
  // category's page count unchecked and shown, the others disabled and hidden.
  void SelectCategory(int category, int pageCount);
  // Page button p checked, the other enabled ones unchecked, its page picture shown.
  void SelectPage(int category, int page);

  // The caption drawn for a place: its own, or the one its share index names; -1 when none.
  int CaptionFor(int place) const;
  // The cursor entered the place's button: its caption starts in (hidden or going out), every
  // other visible caption not going out starts out.
  void EnterCaption(int place);
  // No button wants a caption: every visible caption not going out starts out.
  void LeaveCaptions();

  // Objects, page pictures and captions; the buttons are updated by the scene's button loop,
  // between their cursor and their actions.
  void Update();
  // Objects only: the scenes draw the rest in their own order.
  void DrawObjects();
  void DrawPagePictures();
  void DrawButtons();
  void DrawCaptions();
  void Restore();
  void Suspend();
  void Resume();
  // Deletes every task and hands every caption picture back.
  void Finalize();

  CGameScript_ButtonSpriteTask* Button(int place) { return _InRange(place, kPlaces) ? m_Buttons[place].get() : nullptr; }
  CGameScript_DivideSpriteTask* PagePicture(int index) {
    return _InRange(index, kPages) ? m_PagePictures[index].get() : nullptr;
  }
  const SCENE_CAPTION* Caption(int place) const {
    return _InRange(place, int(m_Captions.size())) ? &m_Captions[place] : nullptr;
  }
  size_t ObjectCount() const { return m_Objects.size(); }
  CGameScript_DivideSpriteTask* Object(size_t index) { return m_Objects[index].get(); }

  // "#page_frame_num" and "#frame" write straight here: a short record keeps earlier values.
  int m_GridColumns = 0, m_GridRows = 0;
  SCENE_FRAME m_Frame;

 private:
  static bool _InRange(int index, int size) { return index >= 0 && index < size; }
  std::unique_ptr<CGameScript_DivideSpriteTask> _LoadPicture(const SCRIPT_LAYOUT_PICTURE& picture, int bright);
  void _ReadObject(CLayoutRecordReader& reader);
  void _ReadFrame(CLayoutRecordReader& reader) { ReadFrameRecord(reader, m_Frame); }
  void _ReadPageShowObject(CLayoutRecordReader& reader);
  void _ReleaseCaption(SCENE_CAPTION& caption);
  template <class Action>
  void _ForEachTask(Action action);

  CTexturePool* m_Pool;
  std::vector<std::unique_ptr<CGameScript_DivideSpriteTask>> m_Objects;
  std::unique_ptr<CGameScript_DivideSpriteTask> m_PagePictures[kPages];
  std::unique_ptr<CGameScript_ButtonSpriteTask> m_Buttons[kPlaces];
  std::vector<SCENE_CAPTION> m_Captions;
};

// Captions of places: the one shown (-1: none) starts in when hidden or going out, every other
// visible one not going out starts out.
void SwitchCaptions(std::span<SCENE_CAPTION> captions, int shown);

// A caption motion of a record's kind 0-5, set up hidden with its picture; null for other kinds.
std::unique_ptr<GameBase::CMotionTextureBase> CreateCaptionMotion(int kind, ITexture* picture, int x, int y);

}  // namespace VostGameSDK4th::GameFrameWithScript
