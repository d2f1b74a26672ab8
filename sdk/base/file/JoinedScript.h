// Squirrel scripts as the scene scripts and the tools read them: comments and stray '#' dropped,
// every "#include" replaced by the file it names (once per read; a file met again, by itself or
// through a cycle, adds nothing), and each line of the joined text traced to the file and line it
// was written on. String, verbatim string and character literals stay exactly as written.
#pragma once

#include "platform/squirrel/ScriptHost.h"

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::File {

struct JoinedScript {
  std::vector<char> text;
  // Where the lines of `text` were written; the first part is the script's own, under the name it
  // was read by.
  std::vector<vost::squirrel::SourcePart> parts;
  // Why the read failed, named by the file and line at fault (an include that cannot be read or is
  // malformed, a comment or literal never closed, a UTF-8 file); empty when the script itself
  // cannot be read.
  std::string error;
  // An "#include" was met, read or refused: without one the text is the script with its comments
  // and stray '#' left out.
  bool includes = false;
};

// Includes nested deeper than this fail the read.
constexpr int kMaxIncludeDepth = 64;

// What the read does with a file that begins with a UTF-8 byte-order mark: scene scripts are
// Shift-JIS, so the game refuses it with the file's name; sqrun skips the mark, as Squirrel 2.2.4
// reads its files.
enum class Utf8Mark { kRefused, kSkipped };
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Reads the script through the file layer (loose file or archive entry) with everything it
// includes; an include names a file beside the including one unless it starts at a root
// (absolute, or from the drive's root: "/home/me/lib.nut"). Each file is read once, whatever name
// or link reaches it. `name` names
// the script itself in messages and parts (the path a person reads when empty); an included file
// is named by its include's name beside the including file's name, with slashes when `name` is
// given or the script's name is a path on this system. False when the script or one of its
// includes cannot be read, or a comment, a literal or an include is malformed.
bool ReadJoinedScript(const std::string& fileName, JoinedScript& script, const std::string& name = "",
                      Utf8Mark utf8Mark = Utf8Mark::kRefused);

}  // namespace VostGameSDK4th::Base::File
