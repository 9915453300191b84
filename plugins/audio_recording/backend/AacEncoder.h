#pragma once
// Turns a recorded WAV file into AAC-LC in an MPEG-4 audio file with the platform's encoder
// (GStreamer on Linux, Media Foundation on Windows), off the main thread:
// the microphone is captured as plain samples, which start at once, and compressed when the
// recording ends.
#include "AacSettings.h"

#include <QString>
#include <functional>

namespace aacencoder {

// `done` runs later on the main thread with an empty text once `output` is complete, or with
// the reason it is not. It is not called once the application object is gone.
void encode(const QString& wavPath, const QString& output, const Settings& settings,
            std::function<void(const QString& error)> done);

}  // namespace aacencoder
