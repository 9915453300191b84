#pragma once
// Windows passes a child one command-line string; the child's C runtime splits it back into
// arguments. These build that string so every argument arrives exactly as given.
// Plain C++ so that it is tested natively and used by the cross-compiled Windows source.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One argument quoted by the rules the Microsoft C runtime (and CommandLineToArgvW) uses to
// split a command line. Works on UTF-8: only ASCII characters are special.
std::string quoteWindowsArgument(std::string_view argument);

// The program path in quotes followed by the quoted arguments, separated by spaces. Empty when
// the program path is empty or holds a double quote, which no Windows path can.
std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace platform
