// Inside the kernel layer: Windows command lines to argument lists and back.
#pragma once

#include <string>
#include <vector>

namespace vost::kernel {

// Splits by the rules of the C runtime: the program name ends at the first blank or its closing
// quote; later arguments treat 2n backslashes before a quote as n and a quoted quote, 2n+1 as n
// and a literal quote; "" inside quotes is one quote.
std::vector<std::string> SplitCommandLine(const std::string& line);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(const std::string& argument);

}  // namespace vost::kernel
