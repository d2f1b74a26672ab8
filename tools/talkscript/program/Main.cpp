// vosttalk: the talk-script assembler and disassembler.
//   vosttalk asm SOURCE.txt SCRIPT      assembles the text form into a compiled script
//   vosttalk dis SCRIPT [SOURCE.txt]    writes the text form (to standard output without a name)
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/ToolArguments.h"
#include "tools/talkscript/TalkScriptText.h"

using namespace VostGameSDK4th::Tools;

static int ToolMain(int argc, char** argv) {
  const ToolApp::CToolArguments arguments(
      argc, argv,
      "usage: vosttalk asm SOURCE.txt SCRIPT     assembles the text form into a compiled script\n"
      "       vosttalk dis SCRIPT [SOURCE.txt]   writes the text form (to standard output without a name)\n",
      1, 3, {});
  // The command is named when it is not one, however many words follow it.
  const std::string verb = arguments.Plain(0);
  if (verb != "asm" && verb != "dis") arguments.Refuse("unknown command " + verb);
  if (arguments.Plain(verb == "asm" ? 2 : 1).empty())
    arguments.Refuse(verb == "asm" ? "asm needs SOURCE.txt and SCRIPT" : "dis needs SCRIPT");
  std::string message, text;
  if (const std::string why = ToolApp::SameFileRefusal(arguments.Plain(1), arguments.Plain(2)); !why.empty()) {
    ToolApp::Tell(why);
    return 1;
  }
  // The folder of the file to write is made once the file to read is there.
  if (ToolApp::InputRefusal(arguments.Plain(1)).empty()) ToolApp::OutFile(arguments.Plain(2));
  if (verb == "asm") {
    // Warnings name what the player would ignore or miss; the script is written all the same,
    // since the player runs it as the table of commands says.
    std::vector<std::string> warnings;
    const bool written = AssembleTalkScriptFile(arguments.Plain(1), arguments.Plain(2), message, &warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    if (written) {
      std::printf("%s written\n", arguments.Plain(2).c_str());
      return 0;
    }
  } else {
    if (DisassembleTalkScriptFile(arguments.Plain(1), arguments.Plain(2), text, message)) {
      if (arguments.Plain(2).empty()) std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
  }
  std::fprintf(stderr, "vosttalk: %s\n", message.c_str());
  return 1;
}

int main(int argc, char** argv) { return ToolApp::GuardedMain(argc, argv, ToolMain); }
