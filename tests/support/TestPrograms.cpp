#include "support/TestPrograms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testprograms {
namespace {

// Filled by static initialisers before main(): a function-local static is ready whatever
// their order.
std::map<std::string, Run>& registry()
{
    static std::map<std::string, Run> tests;
    return tests;
}

std::string baseName(const char* file)
{
    std::string name(file);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

}  // namespace

bool add(const char* file, Run run)
{
    const bool added = registry().emplace(baseName(file), run).second;
    if (!added)
        std::fprintf(stderr, "test programs: two tests are named %s\n", baseName(file).c_str());
    return added;
}

int run(int argc, char** argv)
{
    // Qt Test ends a test function after five minutes of wall clock, a bound a busy machine can
    // reach with a long walk. A test that hangs is caught by the UI-thread watch and the event
    // waits' own bounds; this one is CTest's, two hours.
    if (!std::getenv("QTEST_FUNCTION_TIMEOUT"))
        setenv("QTEST_FUNCTION_TIMEOUT", "7200000", 1);
    const auto& tests = registry();
    if (argc > 1) {
        const auto named = tests.find(argv[1]);
        if (named != tests.end()) {
            // The test sees the arguments after its name, as its own program would.
            std::vector<char*> rest{argv[0]};
            rest.insert(rest.end(), argv + 2, argv + argc);
            rest.push_back(nullptr);
            return named->second(argc - 1, rest.data());
        }
    }
    if (tests.size() == 1)
        return tests.begin()->second(argc, argv);
    std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]; the tests are:\n", argv[0]);
    for (const auto& [name, unused] : tests)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}

}  // namespace testprograms
