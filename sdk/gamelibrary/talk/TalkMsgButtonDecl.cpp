/*
 * Parses the button declaration file into a flat list of buttons. ReadMsgButtonDecl looks for a
 * layer header, takes the action from its second token and hands the following lines to
 * CRecordReader, which pulls them from the same reader up to and including the record's end mark.
 * The outer loop then goes on with the next header. Lines outside a record that it does not know
 * are passed over.
 */
#include "sdk/gamelibrary/talk/TalkMsgButtonDecl.h"

#include <cstdlib>
#include <cstring>

#include "sdk/base/debug/DebugLog.h"
#include "sdk/base/file/ScriptReader.h"
#include "sdk/base/math/SaturatedInt.h"

namespace VostGameSDK4th::GameLibrary {

const MSG_BUTTON_ACTION_NAME kMsgButtonActionNames[kMsgActionCount] = {
    {kMsgActionSave, "Save"},
    {kMsgActionLoad, "Load"},
    {kMsgActionQuickSave, "QuickSave"},
    {kMsgActionQuickLoad, "QuickLoad"},
    {kMsgActionBackSelection, "BackSelection"},
    {kMsgActionSkip, "Skip"},
    {kMsgActionAuto, "Auto"},
    {kMsgActionHideWin, "HideWin"},
    {kMsgActionConfig, "Config"},
    {kMsgActionTitle, "Title"},
    {kMsgActionExit, "Exit"},
    {kMsgActionBackText, "BackText"},
    {kMsgActionNextText, "NextText"},
    {kMsgActionVoice, "Voice"},
    {kMsgActionGrass, "Grass"},
    {kMsgActionGotoSystem, "GotoSystem"},
    {kMsgActionReturnSystem, "ReturnSystem"},
};

// Matches the whole name, upper and lower case included; an unknown name gives -1, and the button
// is still declared, without an action.
int FindMsgButtonAction(const std::string& name) {
  for (const MSG_BUTTON_ACTION_NAME& action : kMsgButtonActionNames)
    if (name == action.name) return action.id;
  return -1;
}

namespace {

constexpr int kLastFixedLine = 7;  // lines up to here are data even when they read "##"
// Must equal the highest case in Take, which counts lines from 1.
constexpr int kRecordLines = 17;
const char kRecordEnd[] = "##";

struct LayerHeader {
  const char* name;
  MsgButtonLayer layer;
  int firstIndex;
};
constexpr LayerHeader kLayers[] = {
    {"#under", kMsgLayerUnder, 0},
    {"#inner", kMsgLayerInner, CTalkMsgWinTask::kLayerSize},
    {"#under2", kMsgLayerUnder2, 2 * CTalkMsgWinTask::kLayerSize},
};

int Int(const std::string& token) { return int(std::strtol(token.c_str(), nullptr, 10)); }

// Reads one record's lines into `record`.
class CRecordReader {
 public:
  CRecordReader(Base::File::CScriptReader& reader, float scale, int squareOffset)
      : m_Reader(reader), m_Scale(scale), m_SquareOffset(squareOffset) {}

  void Read(MSG_BUTTON_DECL& r) {
    for (int line = 1; line <= kRecordLines; ++line) {
      if (!m_Reader.ReadLine(m_Tokens, 2)) return;
      if (line > kLastFixedLine && m_Tokens[0] == kRecordEnd) return;
      Take(line, r);
    }
    // The lines after the last up to the record's end mark belong to it.
    while (m_Reader.ReadLine(m_Tokens, 2) && m_Tokens[0] != kRecordEnd) {
    }
  }

 private:
  int Scaled(int value) const { return Base::Math::ScaledPlace(value, m_Scale); }
  void Pair(int32_t* a, int32_t* b) const { *a = Int(m_Tokens[0]), *b = Int(m_Tokens[1]); }
  void Place(int32_t* x, int32_t* y) const {
    *x = Scaled(Int(m_Tokens[0]));
    *y = Scaled(Int(m_Tokens[1])) + m_SquareOffset;
  }

  // Only places are scaled and shifted; cell numbers, kinds and motions are taken as written.
  void Take(int line, MSG_BUTTON_DECL& r) {
    const std::string& text = m_Tokens[0];
    switch (line) {
      case 1: r.markFile = text; break;
      case 2: Pair(&r.markCols, &r.markRows); break;
      case 3: Pair(&r.markCol, &r.markRow); break;
      case 4: r.kind = Int(text); break;
      case 5:  // the button's own y takes the offset before truncation
        r.x = Scaled(Int(m_Tokens[0]));
        r.y = Base::Math::ScaledPlace(Int(m_Tokens[1]), m_Scale, float(m_SquareOffset));
        break;
      case 6: r.buttonFile = text; break;
      case 7: Pair(&r.buttonCols, &r.buttonRows); break;
      case 8: r.itemFile = text; break;
      case 9: Place(&r.itemX, &r.itemY); break;
      case 10: Pair(&r.itemCells[0], &r.itemCells[1]); break;
      case 11: Pair(&r.itemCells[2], &r.itemCells[3]); break;
      case 12: r.itemMotion = Int(text); break;
      case 13: r.hoverFile = text; break;
      case 14: Place(&r.hoverX, &r.hoverY); break;
      case 15: Pair(&r.hoverCells[0], &r.hoverCells[1]); break;
      case 16: Pair(&r.hoverCells[2], &r.hoverCells[3]); break;
      case 17: r.hoverMotion = Int(text); break;
    }
  }

  Base::File::CScriptReader& m_Reader;
  float m_Scale;
  int m_SquareOffset;
  std::string m_Tokens[2];
};

}  // namespace

MsgButtonDecl ReadMsgButtonDecl(const std::string& file, float scale, int squareOffset) {
  MsgButtonDecl decl;
  Base::File::CScriptReader reader;
  // A file that cannot be loaded gives a declaration without buttons.
  if (!reader.Load(file)) return decl;
  int counts[3] = {};
  std::string tokens[2];
  while (reader.ReadLine(tokens, 2)) {
    if (tokens[0] == "DisableWaitMark") {
      decl.disableWaitMark = true;
      continue;
    }
    for (const LayerHeader& header : kLayers) {
      if (tokens[0] != header.name) continue;
      MsgButtonDeclEntry entry;
      entry.layer = header.layer;
      entry.action = FindMsgButtonAction(tokens[1]);
      // Read before the limit is tested, so that a dropped button still has its lines used up and
      // they are not taken for headers.
      CRecordReader(reader, scale, squareOffset).Read(entry.record);
      // The layer's value is the index here, so the layers in kLayers must stay within 0 to 2.
      int& count = counts[header.layer];
      if (count >= CTalkMsgWinTask::kLayerSize) {
        DebugLog("ReadMsgButtonDecl() %sのボタンが%d個を超えたため無視[%s]", header.name, CTalkMsgWinTask::kLayerSize,
                 entry.record.markFile.c_str());
        break;
      }
      // Indexes run on within a layer: the third "#inner" button gets kLayerSize + 2.
      entry.index = header.firstIndex + count++;
      decl.buttons.push_back(entry);
      break;
    }
  }
  return decl;
}

}  // namespace VostGameSDK4th::GameLibrary
