/*
 * Both overloads share collect, which returns nothing for a null argv and otherwise converts each
 * entry from index 1 with the overload's converter, so an argc of 0 or 1 also gives none.
 */
#include "core/Arguments.h"

#include "core/Text.h"

namespace host {
namespace {
template <typename Char, typename Convert>
std::vector<std::string> collect(const Char* const* argv, int argc, Convert convert)
{
    std::vector<std::string> arguments;
    if (!argv)
        return arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(convert(argv[i]));
    return arguments;
}
}  // namespace

std::vector<std::string> CollectArguments(const char16_t* const* argv, int argc)
{
    return collect(argv, argc, ToUtf8);
}

std::vector<std::string> CollectArguments(const char* const* argv, int argc)
{
    return collect(argv, argc, ValidUtf8OrEmpty);
}

}  // namespace host
