#pragma once
// What a voice note is encoded to, as the recorder asks for it. Plain C++: the Windows
// encoder is built without Qt.
namespace aacencoder {
struct Settings {
    int bitRate = 128000;
    int sampleRate = 44100;
    int channels = 2;
};
}  // namespace aacencoder
