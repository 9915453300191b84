#include "core/platform/CommandLine.h"

namespace platform {

std::string quoteWindowsArgument(std::string_view argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
        return std::string(argument);

    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless they precede a quote: then each one is doubled and the
        // quote itself escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        out += c;
        backslashes = 0;
    }
    // Doubled so that they do not escape the closing quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string windowsCommandLine(std::string_view program, const std::vector<std::string>& arguments)
{
    // The runtime reads the program name up to the closing quote with no escapes at all.
    if (program.empty() || program.find('"') != std::string_view::npos)
        return {};
    std::string line = "\"";
    line.append(program).append("\"");
    for (const auto& argument : arguments)
        line += ' ' + quoteWindowsArgument(argument);
    return line;
}

}  // namespace platform
