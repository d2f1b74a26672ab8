// vosttalk: the talk-script assembler and disassembler.
//   vosttalk asm SOURCE.txt SCRIPT      assembles the text form into a compiled script
//   vosttalk dis SCRIPT [SOURCE.txt]    writes the text form (to standard output without a name)
#include <cstdio>
#include <string>

#include "tools/talkscript/TalkScriptText.h"

using namespace VostGameSDK4th::Tools;

int main(int argc, char** argv) {
  const std::string verb = argc > 1 ? argv[1] : "";
  std::string message, text;
  if (verb == "asm" && argc == 4) {
    if (AssembleTalkScriptFile(argv[2], argv[3], message)) return 0;
  } else if (verb == "dis" && (argc == 3 || argc == 4)) {
    if (DisassembleTalkScriptFile(argv[2], argc == 4 ? argv[3] : "", text, message)) {
      if (argc == 3) std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
  } else {
    std::fprintf(stderr, "usage: vosttalk asm SOURCE.txt SCRIPT | vosttalk dis SCRIPT [SOURCE.txt]\n");
    return 2;
  }
  std::fprintf(stderr, "vosttalk: %s\n", message.c_str());
  return 1;
}
