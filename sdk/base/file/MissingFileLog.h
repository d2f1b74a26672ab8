// A data file the game's data lacks is logged once a run, with the function that asked for it:
// the game still runs (a picture that does not load draws nothing), and its log says what its
// data lacks.
#pragma once

#include <string>

namespace VostGameSDK4th::Base::File {

// The call that asked for a file: where it was written and in which function. Taken as a default
// argument (`const FileAsker& asker = FileAsker::Here()`), it names the caller's place, as both
// compilers fill these builtins in where the call is written.
struct FileAsker {
  const char* file;
  int line;
  const char* function;

  static constexpr FileAsker Here(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                  const char* function = __builtin_FUNCTION()) {
    return {file, line, function};
  }
};

// When `name` opens neither as a loose file nor from an archive, logs it with `asker` (the first
// time this run); a file that is there but unreadable is left to its reader. An empty name asks
// for nothing.
void LogIfMissing(const std::string& name, const FileAsker& asker);

// The file's absence was told already, with more than an asker could say (the script and record
// of a talk command): LogIfMissing stays quiet about it this run.
void MarkMissingTold(const std::string& name);

// "StartUpScene.cpp:41 _Create()" for `asker`: the name of its file (without folders), its line
// and its function.
std::string AskerName(const FileAsker& asker);

}  // namespace VostGameSDK4th::Base::File
