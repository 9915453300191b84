#pragma once
// The test files of one area build into one program, so the templates they share are compiled
// once per batch of files instead of once per file; each file's tests still run as a process of
// their own: `<program> <file name> [Qt Test arguments]`. Every test program takes this header
// with its precompiled ones: Qt Test's main macros then register the file's test object under
// the file's name (tst_inbox.cpp: "tst_inbox") instead of defining main().
#include "support/EventWait.h"

#include <QtTest>

namespace testprograms {

using Run = int (*)(int argc, char** argv);
// Registers `run` under the name of `file` (a __FILE__); returns true, for a static's initialiser.
bool add(const char* file, Run run);
// A test program's main(): runs the test its first argument names, or its only one.
int run(int argc, char** argv);

}  // namespace testprograms


// Qt Test's QTRY_ macros wait 5 s unless told: the same wait for an event as every other. Past
// the bound they would wait twice as long again only to say whether a longer bound would have
// done; with this bound nothing would have.
#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kEventWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kEventWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kEventWaitMs)

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                    \
    static int corvaniRunTest##TestObject(int argc, char* argv[])                              \
    {                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                     \
        __VA_ARGS__                                                                            \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }                                                                                          \
    static const bool corvaniTestAdded##TestObject = testprograms::add(__FILE__, corvaniRunTest##TestObject);
