// Splitting the program's command line into arguments.
#pragma once

#include <string>
#include <vector>

namespace VostGameSDK4th::Base::AppFrame {

// Arguments are separated by single blanks (a tab is an ordinary character); an argument that
// opens with a double quote runs to a quote followed by a blank or the end of the text.
std::vector<std::string> SplitCommandLine(const char* text);

}  // namespace VostGameSDK4th::Base::AppFrame
