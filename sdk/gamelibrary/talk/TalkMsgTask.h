// The message line of the talk window: the speaker's name and the text, each a string texture,
// and the message's voice.
#pragma once

#include "sdk/base/app/GameAppBase.h"
#include "sdk/gamebase/task/Task.h"
#include "sdk/gamebase/text/StringTexture.h"
#include "sdk/gamelibrary/save/ConfigData.h"
#include "sdk/gamelibrary/talk/TalkMessageManagerData.h"
#include "sdk/sound/SoundEx.h"

namespace VostGameSDK4th::GameLibrary {

class CTalkMessageManager;

// The two line tasks (message line and backlog view).
class ITalkMsgTaskBase : public GameBase::ITask {};

// One string texture's look and place, as the message manager reads it from the settings.
struct MsgTextLayout {
  int32_t fontFace = 0;
  int32_t fontQuality = 0;
  int32_t fontType = 0;
  int32_t fontSize = 0;  // scaled to the screen
  DWORD textColor = 0;
  int32_t shadowOffsetX = 1, shadowOffsetY = 1;
  DWORD shadowColor = 0xFF000000;
  int32_t shadowParam = 255;
  int32_t charInterval = 0;
  int32_t lineInterval = 0;
  int32_t charsPerLine = 0;
  int32_t lines = 0;
  int32_t x = 0, y = 0;
};

// Applies a layout record to a string texture.
void ApplyTextLayout(GameBase::CStringTexture& texture, const MsgTextLayout& layout);

// The voice volume settings of a message or backlog entry.
class CTalkVoiceLevels {
 public:
  explicit CTalkVoiceLevels(CConfigData* config) : m_pConfig(config) {}
  // A configuration int; 0 for an index outside the table.
  int Config(int index) const;
  // The volume of a voice type; a voice of no type (-1) plays at 100.
  int TypeVolume(int type) const;
  // Voice types 10 to 19 belong to the second voice group, switched by CONFIG_SECOND_VOICE_VOLUME.
  bool IsAudible(int type) const;
  // Opens the file and plays it once at the message's volume and pan on the linear scales.
  void Play(Base::Sound::CSoundEx& voice, const std::string& file, int type, int volume, int pan) const;

 private:
  CConfigData* m_pConfig;
};

// The speaker's name and the text of a message, drawn name first.
class CTalkMsgLines {
 public:
  // Both laid out, or false.
  bool SetText(const MSG_INFO& message) { return name.SetText(message.m_Name) && text.SetText(message.m_Text); }
  void Show() { name.Show(), text.Show(); }
  void Hide() { name.Hide(), text.Hide(); }
  void Update() { name.Update(), text.Update(); }
  void Draw() { name.Draw(), text.Draw(); }
  void Restore() { name.Restore(), text.Restore(); }
  void Suspend() { name.Suspend(), text.Suspend(); }
  void Resume() { name.Resume(), text.Resume(); }

  GameBase::CStringTexture name;
  GameBase::CStringTexture text;
};

class CTalkMsgTask : public ITalkMsgTaskBase, public Base::AppFrame::mediator<CTalkMessageManager> {
 public:
  CTalkMsgTask(CTalkMessageManager* owner, CConfigData* config);

  void Initialize() override {}
  void Update() override { m_Lines.Update(); }
  void Draw() override { m_Lines.Draw(); }
  void Restore() override { m_Lines.Restore(); }
  void Suspend() override { m_Lines.Suspend(); }
  void Resume() override { m_Lines.Resume(); }
  void Finalize() override {}

  // False when the name or the text cannot be laid out; the current message stays then.
  bool SetMessage(const MSG_INFO& message);
  void Clear();
  void FadeOut();
  void PlayVoice();
  // The voice stops only when CONFIG_VOICE_STOP or CONFIG_STORY_LEAVE says so; otherwise it plays
  // into the next message.
  void StopVoice();
  bool HasAudibleVoice();
  void SetNameLayout(const MsgTextLayout& layout) { ApplyTextLayout(m_Lines.name, layout); }
  // The text's look and place; a text already laid out takes the new look at once, shown whole
  // when it was on screen.
  void SetLayout(const MsgTextLayout& layout);

  GameBase::CStringTexture& GetNameTexture() { return m_Lines.name; }
  GameBase::CStringTexture& GetTextTexture() { return m_Lines.text; }
  const MSG_INFO& GetMessage() const { return m_Message; }
  Base::Sound::CSoundEx& GetVoice() { return m_Voice; }

 private:
  // The talk manager's skip mode; an unset owner does not skip.
  bool _IsSkipping() const;

  CTalkMsgLines m_Lines;
  MSG_INFO m_Message;
  Base::Sound::CSoundEx m_Voice;
  CTalkVoiceLevels m_Levels;
};

}  // namespace VostGameSDK4th::GameLibrary
