/*
 * Tests the process-launch helpers by running this same binary as the child program, so every
 * child behaviour is known exactly. main sends a "--child <mode>" command line to child::run
 * before Qt starts, and each test slot passes such arguments to runAndWait or startDetached. Each
 * slot then checks the returned result: whether the child started or finished, its exit code, its
 * captured output, or a file it wrote.
 */
#include "core/platform/ProcessLaunch.h"

#include "commandline_cases.h"

#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace platform;

// The test runs itself as the child: "--child <mode> ...".
namespace child {
// The mode comes from argv[2] and its parameters from argv[3] onwards. main only calls this when
// argc > 2, so argv[2] exists, but argv[3] and argv[4] are read unchecked by the modes that use
// them. An unknown mode returns 99, a code no test expects.
int run(int argc, char** argv)
{
    const std::string mode = argv[2];
    // Hex keeps spaces, quotes, newlines and empty arguments visible and comparable byte for byte.
    // For example, the argument "a b" prints as 612062.
    if (mode == "echo") {  // each argument as hex on a line of its own
        for (int i = 3; i < argc; ++i)
            std::printf("%s\n", QByteArray(argv[i]).toHex().constData());
        return 0;
    }
    if (mode == "exit")
        return std::atoi(argv[3]);
    if (mode == "flood") {
        // This is one write of N bytes. With N = 1000000 it is far more than a pipe buffer holds,
        // so the child can only finish if the parent drains its output while waiting.
        const std::string block(std::atoi(argv[3]), 'x');
        std::fwrite(block.data(), 1, block.size(), stdout);
        return 0;
    }
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
        return 0;
    }
    if (mode == "write") {  // writes its last argument to the file named first
        QFile file(QString::fromLocal8Bit(argv[3]));
        // The child exits 0 only if the file opened and at least one byte was written, so an empty
        // last argument gives exit code 1.
        return file.open(QIODevice::WriteOnly) && file.write(argv[4]) > 0 ? 0 : 1;
    }
    return 99;
}
}  // namespace child

// self is this binary's own path and is the program for every child run.
class TestProcessLaunch : public QObject {
    Q_OBJECT
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

private slots:
    void argumentsArriveUnchanged();
    void outputLargerThanThePipeIsRead();
    void exitCode();
    void programStillRunningAtTheLimitIsKilled();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void detachedProcessRuns();
};

// Every command-line case is sent in one run and must come back in order, one hex line each. A
// lost quote or a merged or split argument shows up as a mismatch.
void TestProcessLaunch::argumentsArriveUnchanged()
{
    std::vector<std::string> arguments = {"--child", "echo"};
    QByteArrayList expected;
    for (const auto& c : commandLineCases) {
        arguments.push_back(c.argument);
        expected << QByteArray::fromStdString(c.argument).toHex();
    }
    const RunResult result = runAndWait(self, arguments, kEventWaitMs);
    QVERIFY(result.started);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    // The trailing '\n' matches the child's printf, which ends every line, the last one included.
    QCOMPARE(QByteArray::fromStdString(result.output), expected.join('\n') + '\n');
}

void TestProcessLaunch::outputLargerThanThePipeIsRead()
{
    // A parent that read output only after the child exited would leave the child blocked on a
    // full pipe. The run would then hit the limit and result.finished would be false.
    const RunResult result = runAndWait(self, {"--child", "flood", "1000000"}, kEventWaitMs);
    QVERIFY(result.finished);
    QCOMPARE(result.output.size(), size_t(1000000));
}

void TestProcessLaunch::exitCode()
{
    const RunResult result = runAndWait(self, {"--child", "exit", "7"}, kEventWaitMs);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 7);
}

void TestProcessLaunch::programStillRunningAtTheLimitIsKilled()
{
    // A 60-second sleep against a 200 ms limit must leave the child started but not finished.
    // exitCode must stay -1.
    const RunResult result = runAndWait(self, {"--child", "sleep", "60000"}, 200);
    QVERIFY(result.started);
    QVERIFY(!result.finished);
    QCOMPARE(result.exitCode, -1);
}

void TestProcessLaunch::programThatCannotStart_data()
{
    QTest::addColumn<QString>("program");
    // A bare "sh" must fail to start, showing that the program name is not looked up on the search
    // path.
    QTest::newRow("missing") << u"/nonexistent/corvani-test-program"_qs;
    QTest::newRow("bare name, never searched for") << u"sh"_qs;
    QTest::newRow("empty") << QString();
}

void TestProcessLaunch::programThatCannotStart()
{
    QFETCH(QString, program);
    // Both launchers must refuse the program. startDetached must report pid 0 together with a
    // non-empty error.
    const RunResult result = runAndWait(program.toStdString(), {"-c", "true"}, 5000);
    QVERIFY(!result.started);
    QVERIFY(!result.finished);
    const DetachedStart started = startDetached(program.toStdString(), {"-c", "true"});
    QCOMPARE(started.pid, std::int64_t(0));
    QVERIFY(!started.error.empty());
}

void TestProcessLaunch::detachedProcessRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_qs);
    // The last argument holds spaces and double quotes, so the file content shows whether it
    // reached the detached child as one unchanged argument.
    const DetachedStart started = startDetached(self, {"--child", "write", path.toStdString(), "a \"b\" c"});
    QVERIFY(started.error.empty());
    QVERIFY(started.pid > 0);
    // QTRY_VERIFY polls because nothing waits for the detached child; the file having bytes is the
    // only sign that it ran.
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a \"b\" c"));
}

int main(int argc, char** argv)
{
    // This check runs before QCoreApplication and QTest see the arguments, so a child run never
    // enters the test runner.
    if (argc > 2 && std::string(argv[1]) == "--child")
        return child::run(argc, argv);
    QCoreApplication app(argc, argv);
    TestProcessLaunch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processlaunch.moc"
