// The layout files of the menus and the message window, as "cfg\" files a modder edits, built on
// the headless device with the pictures of the folder "layoutfuzz" beside the corpus:
//   mode 0: a list scene's layout (every shared record and button key), its grid of places with
//           thumbnails and captions, its pages and captions
//   mode 1: "cfg\MessageBox.ini", each question opened, slid in and drawn
//   mode 2: the message window's button file, every record made into its buttons and motions
// then a few frames of update and drawing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/HeadlessDevice.h"
#include "platform/win32/Owner.h"
#include "sdk/gameframewithscript/GameScript_MessageBoxTask.h"
#include "sdk/gameframewithscript/SceneLayout.h"
#include "sdk/gameframewithscript/ThumbnailGrid.h"
#include "sdk/gamebase/texture/TexturePool.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkMsgButtonDecl.h"

namespace {

using enum VostGameSDK4th::GameLibrary::ConfigSlot;

using namespace VostGameSDK4th;
using GameFrameWithScript::CSceneLayout;

struct Setup {
  Setup() {
    fuzzing::WriteSmallPicture("layoutfuzz/a.bmp");
    fuzzing::WriteSmallPicture("layoutfuzz/b.bmp");
    std::filesystem::create_directories("cfg");
    config.m_ScreenWidth = 1280;
    config.m_ScreenHeight = 720;
  }
  fuzzing::HeadlessDevice device{"LayoutFuzz"};
  GameLibrary::CConfigData config;
  GameBase::CTexturePool pool;
};

gsl::owner<Setup*> setup = nullptr;

void ListSceneLayout(const std::string& path, uint8_t choice) {
  CSceneLayout layout(&setup->pool);
  const unsigned records = CSceneLayout::RECORD_OBJECT | CSceneLayout::RECORD_PAGE_FRAME_NUM | CSceneLayout::RECORD_FRAME |
                           CSceneLayout::RECORD_PAGE_SHOW_OBJECT;
  int ownRecords = 0;
  layout.Read(path, records, GameFrameWithScript::kSceneButtonKeys,
              [&](const std::string& key, GameFrameWithScript::CLayoutRecordReader& reader) {
                if (key != "#own") return false;
                int value = 0;
                reader.ReadInt(value);
                ownRecords += value != 0;
                return true;
              });
  // The galleries' and the save scene's places, laid out by the "#frame" record on the page grid.
  GameFrameWithScript::CThumbnailGrid grid(&setup->pool, layout.m_Frame);
  grid.SetColumns(layout.m_GridColumns);
  const int places = layout.CheckGrid(path) ? layout.m_GridColumns * layout.m_GridRows : 0;
  for (int place = 0; place < places; ++place) {
    grid.LoadButtons(place);
    grid.LoadThumbnail(place, (place + choice) % 3 ? "layoutfuzz\\a.bmp" : "layoutfuzz\\none.bmp");
    grid.LoadCaption(place, "layoutfuzz\\b.bmp");
  }
  const int category = choice % 12 - 1, page = choice / 12 % 12 - 1;
  layout.SelectCategory(category, page + 1);
  layout.SelectPage(category, page);
  setup->device.Frames(3, [&](int i) {
    layout.EnterCaption(i == 2 ? -1 : (choice + i * 7) % (CSceneLayout::kCaptionPlaces + 2) - 1);
    layout.Update();
    layout.DrawObjects();
    layout.DrawPagePictures();
    layout.DrawButtons();
    layout.DrawCaptions();
    grid.EnterCaption(choice % (places + 1));
    grid.UpdatePictures();
    grid.Draw();
    grid.DrawCaptions();
  });
  layout.LeaveCaptions();
  layout.Restore();
}

void MessageBoxLayout(uint8_t choice) {
  GameFrameWithScript::CGameScript_MessageBoxTask box(&setup->pool, 1280, 720);
  for (int kind : {0, 1, 2, choice % 22 - 1}) {
    if (!box.Open(kind)) continue;
    box.Show();
    setup->device.Frames(3, [&](int i) {
      box.UpdateCursor(i * 40, i * 30, i == 1);
      box.Update();
      box.Draw();
    });
    box.Hide();
    box.Update();
  }
}

void MessageButtons(const std::string& path, uint8_t choice) {
  setup->config.ConfigData[CONFIG_SIZE_CLASS] = choice % 4;
  const GameLibrary::MsgButtonDecl decl = GameLibrary::ReadMsgButtonDecl(path, (choice & 4) ? 0.625f : 1.0f, choice >> 4);
  GameLibrary::CTalkMsgWinTask window(nullptr, &setup->config);
  for (const GameLibrary::MsgButtonDeclEntry& entry : decl.buttons) window.Create(entry.index, entry.layer, entry.record);
  window.SetShown();
  setup->device.Frames(3, [&](int) {
    window.Update();
    window.Draw();
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup = new Setup;
  return 0;
}

// First byte: the mode (low two bits) and a choice of what to show; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] & 3, choice = data[0] >> 2;
  static const char* const kFiles[] = {"cfg/layout.ini", "cfg/MessageBox.ini", "cfg/msgbutton.txt"};
  if (mode > 2) return 0;
  std::ofstream(kFiles[mode], std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  switch (mode) {
    case 0: ListSceneLayout("cfg\\layout.ini", choice); break;
    case 1: MessageBoxLayout(choice); break;
    case 2: MessageButtons("cfg\\msgbutton.txt", choice); break;
  }
  return 0;
}
