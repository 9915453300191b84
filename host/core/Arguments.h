#pragma once
#include <string>
#include <vector>

namespace host {
// The application's entry arguments from a split command line: every entry after the program
// name, in order; an entry that is not valid text becomes "" at its position. A failed split
// (no list) gives no arguments.
std::vector<std::string> CollectArguments(const char16_t* const* argv, int argc);  // Windows
std::vector<std::string> CollectArguments(const char* const* argv, int argc);      // UTF-8
}  // namespace host
