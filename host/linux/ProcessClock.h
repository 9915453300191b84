#pragma once
// Time since the process started, as the kernel counts it: the loading of every library
// before main is part of it. Linux keeps the start in clock ticks (usually 10 ms).
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace host {
// Milliseconds since this process started; -1 when the system cannot tell.
inline double millisecondsSinceProcessStart()
{
    std::ifstream file("/proc/self/stat");
    std::string stat;
    std::getline(file, stat);
    // The fields after the command name, which may itself hold blanks and brackets.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long startTicks = 0;
    // The start time is field 22 of the line; field 3, the state, comes first after the name.
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22)
            startTicks = std::stoull(field);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    // The start time counts from boot, suspended time included.
    if (!startTicks || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6 - double(startTicks) * 1000 / double(ticksPerSecond);
}
}  // namespace host
