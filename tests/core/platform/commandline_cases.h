#pragma once
// Arguments that are easy to get wrong on a Windows command line, with their quoted form.
// Shared by the native test and the Windows round-trip test under tests/win/.
#include <string>

struct CommandLineCase {
    const char* name;
    std::string argument;
    std::string quoted;
};

inline const CommandLineCase commandLineCases[] = {
    {"plain", "abc", "abc"},
    {"empty", "", R"("")"},
    {"space", "a b", R"("a b")"},
    {"tab and newline", "a\tb\nc", "\"a\tb\nc\""},
    {"inner quote", R"(a"b)", R"("a\"b")"},
    {"only a quote", R"(")", R"("\"")"},
    {"quote at the end", R"(ab")", R"("ab\"")"},
    {"backslash in the middle", R"(a\b)", R"(a\b)"},
    {"trailing backslash without quoting", R"(a\)", R"(a\)"},
    {"trailing backslash with a space", R"(a b\)", R"("a b\\")"},
    {"two trailing backslashes with a space", R"(a b\\)", R"("a b\\\\")"},
    {"backslash before a quote", R"(a\"b)", R"("a\\\"b")"},
    {"two backslashes before a quote", R"(a\\"b)", R"("a\\\\\"b")"},
    {"folder with spaces", R"(C:\Program Files\Corvani OS\)", R"("C:\Program Files\Corvani OS\\")"},
    {"switch with a folder", R"(/DIR=C:\Program Files\Corvani OS)", R"("/DIR=C:\Program Files\Corvani OS")"},
    {"shell metacharacters", R"(&|<>^%PATH%;$(x))", R"(&|<>^%PATH%;$(x))"},
    {"non-ASCII", "Zoë 日本 🙂", "\"Zoë 日本 🙂\""},
    {"quoted looking", R"("a b")", R"("\"a b\"")"},
};
