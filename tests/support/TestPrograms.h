#pragma once
// The test files of one area build into one program, so the templates they share are compiled
// once per batch of files instead of once per file; each file's tests still run as a process of
// their own: `<program> <file name> [Qt Test arguments]`. Every test program takes this header
// with its precompiled ones: Qt Test's main macros then register the file's test object under
// the file's name (tst_inbox.cpp: "tst_inbox") instead of defining main().
#include <QtTest>

namespace testprograms {

using Run = int (*)(int argc, char** argv);
// Registers `run` under the name of `file` (a __FILE__); returns true, for a static's initialiser.
bool add(const char* file, Run run);
// A test program's main(): runs the test its first argument names, or its only one.
int run(int argc, char** argv);

}  // namespace testprograms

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
