// Splitting the program's command line into arguments.
#pragma once

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::AppFrame {

// Arguments are separated by single blanks (a tab is an ordinary character); an argument that
// opens with a double quote runs to a quote followed by a blank or the end of the text.
std::vector<std::string> SplitCommandLine(const char* text);
// The command line SplitCommandLine gives the arguments back from: one that is empty, holds a
// blank or opens with a quote is quoted (no argument can hold a quote followed by a blank).
std::string JoinCommandLine(const std::vector<std::string>& arguments);

}  // namespace VostGameSDK4th::Base::AppFrame
