// A data file the game's data lacks is logged once a run, with the function that asked for it:
// the game still runs (a picture that does not load draws nothing), and its log says what its
// data lacks.
#pragma once

#include <source_location>
#include <string>

namespace VostGameSDK4th::Base::File {

// When `name` opens neither as a loose file nor from an archive, logs it with `asker` (the first
// time this run); a file that is there but unreadable is left to its reader. An empty name asks
// for nothing.
void LogIfMissing(const std::string& name, const std::source_location& asker);

// The file's absence was told already, with more than an asker could say (the script and record
// of a talk command): LogIfMissing stays quiet about it this run.
void MarkMissingTold(const std::string& name);

// "CStartUpScene::_Create" for the function of `asker`: its class and name, without namespaces,
// return type or parameters.
std::string AskerName(const std::source_location& asker);

}  // namespace VostGameSDK4th::Base::File
