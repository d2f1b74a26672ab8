// The message-button declaration file: which buttons the message window has, where, with which
// images, and which action each is bound to.
#pragma once

#include <string>
#include <vector>

#include "sdk/gamelibrary/talk/TalkMsgWinTask.h"

namespace VostGameSDK4th::GameLibrary {

// The actions a message-window button can be bound to; the ids index the action table.
enum MsgButtonAction : int32_t {
  kMsgActionSave = 0,
  kMsgActionLoad = 1,
  kMsgActionQuickSave = 2,
  kMsgActionQuickLoad = 3,
  kMsgActionBackSelection = 4,
  kMsgActionSkip = 5,
  kMsgActionAuto = 6,
  kMsgActionHideWin = 7,
  kMsgActionConfig = 8,
  kMsgActionTitle = 9,
  kMsgActionExit = 10,
  kMsgActionBackText = 11,
  kMsgActionNextText = 12,
  kMsgActionVoice = 13,
  kMsgActionGrass = 14,
  kMsgActionGotoSystem = 15,
  kMsgActionReturnSystem = 16,
  kMsgActionCount = 17,
};

struct MSG_BUTTON_ACTION_NAME {
  int32_t id;
  char name[60];
};
extern const MSG_BUTTON_ACTION_NAME kMsgButtonActionNames[kMsgActionCount];

// The action of a name (case-sensitive); -1 for none.
int FindMsgButtonAction(const std::string& name);

// One button record of the file with its place among the 60 buttons.
struct MsgButtonDeclEntry {
  MsgButtonLayer layer = kMsgLayerUnder;
  int index = 0;    // "#under" from 0, "#inner" from 20, "#under2" from 40, in file order
  int action = -1;  // -1: bound to no action
  MSG_BUTTON_DECL record;
};

struct MsgButtonDecl {
  bool disableWaitMark = false;  // the file says the mark never draws
  std::vector<MsgButtonDeclEntry> buttons;
};

// Reads the file; positions are scaled by `scale` and moved down by `squareOffset`. A file that
// cannot be read has no buttons; records past the 20th of a layer are dropped with a log line.
MsgButtonDecl ReadMsgButtonDecl(const std::string& file, float scale, int squareOffset);

}  // namespace VostGameSDK4th::GameLibrary
