/*
 * Passes a script name to a game and reads its progress back at fixed byte offsets in a shared
 * block. Open comes first, since Request and Poll both reach the bytes through the block it
 * creates. Poll takes a whole snapshot, prints how it differs from the previous one and keeps it
 * for the next comparison. The two free functions hold no state and only word exit codes and
 * script names for people.
 */
#include "tools/scripteditor/ScriptEditorStandIn.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/Windows.h"

namespace VostGameSDK4th::Tools {

using Block = GameLibrary::CScriptToolInterface;

bool CScriptEditorStandIn::Open(const std::string& blockName) { return m_Block.Create(blockName); }

bool CScriptEditorStandIn::Request(const std::string& script) {
  // A name of exactly kScriptNameSize bytes is refused too, so the zeroed field keeps at least one
  // NUL after the name.
  if (script.size() >= Block::kScriptNameSize) return false;
  return m_Block.Access([&](uint8_t* bytes) {
    std::memset(bytes + Block::kScriptName, 0, Block::kScriptNameSize);
    std::memcpy(bytes + Block::kScriptName, script.data(), script.size());
    bytes[Block::kStarted] = bytes[Block::kEnded] = bytes[Block::kEndedToo] = 0;
  });
}

bool CScriptEditorStandIn::_Read(Report& report) {
  return m_Block.Access([&](uint8_t* bytes) {
    const char* field = reinterpret_cast<const char*>(bytes + Block::kScriptName);
    report.alive = bytes[Block::kClientAlive];
    // The length is bounded by the field, so a name that fills it without a NUL is not read past
    // its end.
    report.script.assign(field, strnlen(field, Block::kScriptNameSize));
    std::memcpy(&report.commandId, bytes + Block::kCommandId, sizeof report.commandId);
    report.started = bytes[Block::kStarted];
    report.ended = bytes[Block::kEnded];
    report.endedToo = bytes[Block::kEndedToo];
  });
}

bool CScriptEditorStandIn::Poll(std::ostream& out) {
  Report now;
  // A failed read leaves m_Polled and m_Last alone, so the full first print still comes with the
  // next successful call.
  if (!_Read(now)) return false;
  const bool all = !m_Polled;
  m_Polled = true;
  if (all || now.alive != m_Last.alive) out << "game client " << (now.alive ? "present" : "gone") << "\n";
  if (all || now.script != m_Last.script) out << "script " << ShiftJisForTerminal(now.script) << "\n";
  if (all || now.commandId != m_Last.commandId) out << "command " << now.commandId << "\n";
  if (all || now.started != m_Last.started) out << "started in script-tool mode " << now.started << "\n";
  if (all || now.ended != m_Last.ended || now.endedToo != m_Last.endedToo)
    out << "ended " << now.ended << " " << now.endedToo << "\n";
  out.flush();
  m_Last = now;
  return now.ended != 0;
}

std::string GameFailureText(uint32_t code) {
  constexpr uint32_t kSignalBase = 128;
  const std::string status = "the game ended with status " + std::to_string(code);
  // Codes 129 to 192 count as signals, so 137 gives signal 9, while 128 itself is taken as the
  // game's own status.
  if (code > kSignalBase && code < kSignalBase + 65)
    return status + ": signal " + std::to_string(code - kSignalBase) +
           " ended it from outside (killed or crashed), so its log does not say why";
  return status + " (its log says why)";
}

std::string ShiftJisForTerminal(const std::string& text) {
  if (text.empty()) return text;
  // The first call only measures; with an explicit length no terminator is counted. If either
  // conversion fails, the text is returned unconverted.
  const int wide = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return text;
  std::vector<WCHAR> characters(wide);
  MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), characters.data(), wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace VostGameSDK4th::Tools
