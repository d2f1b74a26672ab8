/*
 * Lays out the current message's name and text and plays its voice at a volume worked out from the
 * configuration. SetMessage stores the message only after both textures accept it, and PlayVoice
 * reads that stored copy, so it belongs after SetMessage. CTalkVoiceLevels holds the volume rules
 * that the message line shares with the backlog.
 */
#include "sdk/gamelibrary/talk/TalkMsgTask.h"

#include "sdk/gamelibrary/talk/TalkManager.h"

#include "sdk/base/debug/DebugLog.h"

namespace VostGameSDK4th::GameLibrary {

void ApplyTextLayout(GameBase::CStringTexture& texture, const MsgTextLayout& layout) {
  texture.SetFontFace(layout.fontFace);
  texture.SetFontQuality(layout.fontQuality);
  texture.SetFontType(layout.fontType);
  texture.GetFont()->m_Width = 0;
  texture.GetFont()->m_Height = layout.fontSize;
  texture.SetTextColor(layout.textColor);
  texture.SetShadowOffset(layout.shadowOffsetX, layout.shadowOffsetY);
  texture.SetShadowColor(layout.shadowColor);
  texture.SetShadowParam(layout.shadowParam);
  texture.SetCharInterval(layout.charInterval);
  texture.SetLineInterval(layout.lineInterval);
  texture.SetMaxCharNum(layout.charsPerLine);
  texture.SetMaxLineNum(layout.lines);
  texture.SetPosition(layout.x, layout.y);
}

int CTalkVoiceLevels::Config(int index) const {
  // Callers add a voice type to a base index, which can run past the table; such a type reads as
  // 0, that is, muted.
  if (index < 0 || index >= CConfigData::kConfigCount) return 0;
  return m_pConfig->ConfigData[index];
}

int CTalkVoiceLevels::TypeVolume(int type) const {
  return type == -1 ? 100 : Config(CONFIG_VOICE_TYPE_VOLUME + type);
}

bool CTalkVoiceLevels::IsAudible(int type) const {
  // Each group has its own volume besides the one per type, and either of them at 0 mutes the
  // voice.
  if (IsSecondVoiceType(type))
    return Config(CONFIG_SECOND_VOICE_VOLUME) != 0 && Config(CONFIG_SECOND_VOICE_TYPE_VOLUME + type) != 0;
  return Config(CONFIG_VOICE_VOLUME) != 0 && TypeVolume(type) != 0;
}

void CTalkVoiceLevels::Play(Base::Sound::CSoundEx& voice, const std::string& file, int type, int volume,
                            int pan) const {
  if (!voice.Open(file)) {
    DebugTrace("%s", file.c_str());
    return;
  }
  // Integer percentages, cut at each division: message volume 75 at voice volume 55 gives 41, type
  // volume 90 makes that 36, and the last factor turns it into 360.
  voice.SetVolumeLinear(TypeVolume(type) * (Config(CONFIG_VOICE_VOLUME) * volume / 100) / 100 * 10);
  voice.SetPanLinear(pan * 10);
  voice.Play(false, 0.0);
}

CTalkMsgTask::CTalkMsgTask(CTalkMessageManager* owner, CConfigData* config)
    : mediator<CTalkMessageManager>(owner), m_Levels(config) {}

bool CTalkMsgTask::SetMessage(const MSG_INFO& message) {
  // A failed layout returns before the copy, so the stored voice data stays that of the previous
  // message.
  if (!m_Lines.SetText(message)) return false;
  m_Message = message;
  return true;
}

void CTalkMsgTask::SetLayout(const MsgTextLayout& layout) {
  GameBase::CStringTexture& text = m_Lines.text;
  ApplyTextLayout(text, layout);
  // Glyphs keep the colour, size and line length they were rendered with: a message restored
  // before the battle layout came would stay in the other layout's look. One fading out is left.
  if (text.GetGlyphs().empty() || text.IsOut()) return;
  // Visibility and text are taken before SetText lays the glyphs out again; a hidden text is
  // rendered anew but stays hidden.
  const bool shown = text.IsVisible();
  const std::string current = text.GetText();
  if (text.SetText(current) && shown) text.Show();
}

void CTalkMsgTask::Clear() {
  m_Message = MSG_INFO{};
  m_Lines.Hide();
}

void CTalkMsgTask::FadeOut() {
  // Emptying the message at once makes HasAudibleVoice false while the old text is still fading; a
  // voice already playing goes on.
  m_Message = MSG_INFO{};
  m_Lines.name.Hide();
  m_Lines.text.StartOut();
}

bool CTalkMsgTask::HasAudibleVoice() {
  return !m_Message.m_VoiceFile.empty() && m_Levels.IsAudible(m_Message.m_VoiceType);
}

bool CTalkMsgTask::_IsSkipping() const {
  // The skip mode is the talk manager's, above the message manager; the line alone never skips.
  CTalkMessageManager* messages = GetOwner();
  CTalkManager* talk = messages ? messages->GetOwner() : nullptr;
  return talk && talk->IsSkip();
}

void CTalkMsgTask::PlayVoice() {
  if (!HasAudibleVoice() || _IsSkipping()) return;
  m_Levels.Play(m_Voice, m_Message.m_VoiceFile, m_Message.m_VoiceType, m_Message.m_VoiceVolume,
                m_Message.m_VoicePan);
}

void CTalkMsgTask::StopVoice() {
  if (m_Levels.Config(CONFIG_VOICE_STOP) != 0 || m_Levels.Config(CONFIG_STORY_LEAVE) != 0) m_Voice.Stop();
}

}  // namespace VostGameSDK4th::GameLibrary
