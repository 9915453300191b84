#pragma once
// A tiny assertion helper for the Windows tests, which are built without Qt.
#include <cstdio>
#include <string>

namespace check {
inline int failures = 0;

// Bytes as lower-case hex, for comparing texts that may hold anything.
inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

inline bool that(bool ok, const std::string& what, const char* file, int line)
{
    if (!ok) {
        ++failures;
        std::printf("FAIL %s:%d: %s\n", file, line, what.c_str());
    }
    return ok;
}

// 0 when every check passed, 1 otherwise.
inline int summary(const char* test)
{
    std::printf("%s: %s (%d failure%s)\n", test, failures ? "FAILED" : "passed", failures, failures == 1 ? "" : "s");
    std::fflush(stdout);
    return failures ? 1 : 0;
}
}  // namespace check

#define CHECK(condition, what) check::that((condition), (what), __FILE__, __LINE__)
