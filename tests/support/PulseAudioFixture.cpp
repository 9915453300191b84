/*
 * Runs a private pulseaudio daemon whose socket, runtime and state folders all live in one
 * temporary folder, and drives it with pactl and paplay started under the same environment. start
 * launches the daemon with a null sink and a source remapped from that sink's monitor, waits until
 * pactl reaches it, makes both the defaults and points this process at the daemon. playIntoSink
 * feeds a WAV file into the sink; microphoneUsers and removeMicrophone read and change the source;
 * stop ends the player before the daemon. environment() reads _runtime, so the helpers need start
 * to have created it.
 */
#include "support/PulseAudioFixture.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

QProcessEnvironment PulseAudioFixture::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = _runtime->path();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), root + QStringLiteral("/pulse"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), root + QStringLiteral("/state"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + root + QStringLiteral("/pulse/native"));
    return env;
}

bool PulseAudioFixture::start(QString* why)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (daemon.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        *why = QStringLiteral("pulseaudio or pactl is not installed (scripts/setup installs them)");
        return false;
    }
    // A fresh temporary folder is made on every start, so no socket or state from an earlier
    // daemon is found.
    _runtime = std::make_unique<QTemporaryDir>();
    const QString socket = _runtime->path() + QStringLiteral("/pulse/native");
    _daemon = std::make_unique<QProcess>();
    _daemon->setProcessEnvironment(environment());
    _daemon->setProcessChannelMode(QProcess::MergedChannels);
    // With -n no default script is loaded, so only the listed modules exist: the native socket in
    // the temporary folder with anonymous access, the null sink, and a source named after
    // kMicrophone built on the sink's monitor.
    _daemon->start(daemon, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                            QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                            QStringLiteral("-L"),
                            QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(socket),
                            QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=%1").arg(kSink),
                            QStringLiteral("-L"),
                            QStringLiteral("module-remap-source master=%1.monitor source_name=%2").arg(kSink, kMicrophone)});
    if (!_daemon->waitForStarted(kEventWaitMs)) {
        *why = QStringLiteral("pulseaudio did not start: ") + _daemon->errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    // Polls every 50 ms for up to ten seconds. A daemon that exits early fails at once, and its
    // merged output becomes the reason.
    while (!pactl({QStringLiteral("info")})) {
        if (deadline.hasExpired() || _daemon->state() != QProcess::Running) {
            *why = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(_daemon->readAll());
            stop();
            return false;
        }
        QThread::msleep(50);
    }
    pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(kSink)});
    pactl({QStringLiteral("set-default-source"), QString::fromLatin1(kMicrophone)});
    // This process, and Qt Multimedia inside it, talks to the private daemon only.
    const QProcessEnvironment env = environment();
    // Only these three variables are set in this process, which points its clients at the private
    // socket; HOME and the state path are left as they were.
    for (const char* key : {"XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_SERVER"})
        qputenv(key, env.value(QString::fromLatin1(key)).toLocal8Bit());
    return true;
}

void PulseAudioFixture::stop()
{
    // The player is stopped before the daemon. Each gets a terminate and, if still running after
    // kEventWaitMs, a kill. The temporary folder stays until the next start or destruction.
    for (auto* process : {_player.get(), _daemon.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();  // SIGTERM to the process's own pid
            if (!process->waitForFinished(kEventWaitMs))
                process->kill();
        }
    }
    _player.reset();
    _daemon.reset();
}

bool PulseAudioFixture::pactl(const QStringList& arguments, QString* output) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("pactl"), arguments);
    // Success needs the command to finish within kEventWaitMs, exit normally and return 0. The
    // output is filled even when the command fails.
    const bool ok = p.waitForFinished(kEventWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return ok;
}

bool PulseAudioFixture::playIntoSink(const QString& wavPath)
{
    // A player still running from an earlier call is killed first, so only one file plays at a
    // time.
    if (_player && _player->state() != QProcess::NotRunning) {
        _player->kill();
        _player->waitForFinished(kEventWaitMs);
    }
    _player = std::make_unique<QProcess>();
    _player->setProcessEnvironment(environment());
    // A real microphone hands over audio every few tens of milliseconds. The null sink, and so
    // the microphone made of its monitor, renders only as often as what plays into it asks,
    // and paplay asks for two seconds unless told otherwise.
    _player->start(QStringLiteral("paplay"),
                   {QStringLiteral("--device=%1").arg(kSink), QStringLiteral("--latency-msec=30"), wavPath});
    if (!_player->waitForStarted(kEventWaitMs))
        return false;
    // An idle null sink sleeps through blocks of two seconds; it is ready once the block it was
    // in has drained.
    static const QRegularExpression latency(QStringLiteral("Latency: (\\d+) usec"));
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QString sinks;
        const QRegularExpressionMatch m = pactl({QStringLiteral("list"), QStringLiteral("sinks")}, &sinks)
            ? latency.match(sinks) : QRegularExpressionMatch();
        if (m.hasMatch() && m.captured(1).toLongLong() < 100000)
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool PulseAudioFixture::removeMicrophone()
{
    // Unloading the module removes the remapped source; after that, microphoneUsers returns -1.
    return pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")});
}

int PulseAudioFixture::microphoneUsers() const
{
    QString sources, outputs;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources) ||
        !pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &outputs))
        return -1;
    // Short lists are tab-separated: a source's index and name; a stream's index and source index.
    QString microphone;
    // For example, a sources line "3\tcv_mic\t..." gives index "3", and each source-outputs line
    // whose second column is "3" counts as one user.
    for (const QString& line : sources.split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() > 1 && columns[1] == QLatin1String(kMicrophone))
            microphone = columns[0];
    }
    if (microphone.isEmpty())
        return -1;
    int users = 0;
    for (const QString& line : outputs.split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() > 1 && columns[1] == microphone)
            ++users;
    }
    return users;
}
