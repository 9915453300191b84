#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private PulseAudio daemon for real recording and playback: its own runtime folder, a null
// sink, and the sink's monitor remapped as the only input (Qt lists no monitor sources), so
// what is played into the sink is what the microphone hears. Start it before Qt Multimedia is
// first used: the process's PulseAudio address is set then. Stopped by its pid.
class PulseAudioFixture {
public:
    static constexpr const char* kSink = "cv_sink";
    static constexpr const char* kMicrophone = "cv_mic";

    ~PulseAudioFixture() { stop(); }
    // False, with the reason, when no daemon can be started on this machine.
    bool start(QString* why);
    void stop();
    // Runs pactl against the daemon; true when it succeeded.
    bool pactl(const QStringList& arguments, QString* output = nullptr) const;
    // Plays a WAV file into the sink in the background.
    bool playIntoSink(const QString& wavPath);
    bool removeMicrophone();
    // How many streams record from the microphone now; -1 when the daemon cannot tell.
    int microphoneUsers() const;

private:
    QProcessEnvironment environment() const;
    std::unique_ptr<QTemporaryDir> _runtime;
    std::unique_ptr<QProcess> _daemon;
    std::unique_ptr<QProcess> _player;
};
