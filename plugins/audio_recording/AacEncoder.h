#pragma once
// Turns a recorded WAV file into AAC-LC in an MPEG-4 audio file, on GStreamer's own threads:
// the microphone is captured as plain samples, which start at once, and compressed when the
// recording ends.
#include <QString>
#include <functional>

namespace aacencoder {

struct Settings {
    int bitRate = 128000;
    int sampleRate = 44100;
    int channels = 2;
};

// `done` runs later on the main thread with an empty text once `output` is complete, or with
// the reason it is not. It is not called once the application object is gone.
void encode(const QString& wavPath, const QString& output, const Settings& settings,
            std::function<void(const QString& error)> done);

}  // namespace aacencoder
