// The backlog: the last messages, newest first, one of which can be shown in place of the
// message line, its voice replayed on request.
#pragma once

#include <deque>

#include "sdk/gamelibrary/talk/TalkMsgTask.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkMsgLogTask : public ITalkMsgTaskBase, public Base::AppFrame::mediator<CTalkMessageManager> {
 public:
  static constexpr int kDefaultCapacity = 60;

  CTalkMsgLogTask(CTalkMessageManager* owner, CConfigData* config);

  void Initialize() override {}
  void Update() override { m_Lines.Update(); }
  void Draw() override;
  void Restore() override { m_Lines.Restore(); }
  void Suspend() override { m_Lines.Suspend(); }
  void Resume() override { m_Lines.Resume(); }
  void Finalize() override {}

  // The copy becomes the newest entry; the oldest go past the capacity.
  void PushEntry(const MSG_INFO& message);
  // 0 is the newest; null past the oldest.
  MSG_INFO* GetEntry(int index);
  // Shows the entry whole, or closes the view when there is none.
  void Show(int index);
  // One newer; past the newest the view closes.
  void ShowNewer();
  // Closed: both textures hidden.
  void Close();
  bool HasVoice();
  void PlayVoice();
  void SetNameLayout(const MsgTextLayout& layout) { ApplyTextLayout(m_Lines.name, layout); }
  void SetLayout(const MsgTextLayout& layout) { ApplyTextLayout(m_Lines.text, layout); }

  std::deque<MSG_INFO>& GetEntries() { return m_Entries; }
  int GetCapacity() const { return m_Capacity; }
  void SetCapacity(int capacity) { m_Capacity = capacity; }
  bool IsOpen() const { return m_Open; }
  void SetOpen(bool open) { m_Open = open; }
  int GetShownIndex() const { return m_ShownIndex; }
  void SetShownIndex(int index) { m_ShownIndex = index; }
  GameBase::CStringTexture& GetNameTexture() { return m_Lines.name; }
  GameBase::CStringTexture& GetTextTexture() { return m_Lines.text; }
  Base::Sound::CSoundEx& GetVoice() { return m_Voice; }

 private:
  CTalkMsgLines m_Lines;
  std::deque<MSG_INFO> m_Entries;  // newest first
  Base::Sound::CSoundEx m_Voice;
  int m_Capacity = kDefaultCapacity;
  bool m_Open = false;
  int m_ShownIndex = 0;
  CConfigData* m_pConfig;
  CTalkVoiceLevels m_Levels;
};

}  // namespace VostGameSDK4th::GameLibrary
