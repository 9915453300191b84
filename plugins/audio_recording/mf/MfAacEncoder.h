#pragma once
// AAC-LC in an MPEG-4 audio file through Media Foundation, the platform's own encoder on
// Windows. Plain C++ without Qt, so that it is cross-built and run under Wine as it is.
#include "../backend/AacSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mfaac {

using Settings = aacencoder::Settings;

// Where the samples of a WAV file are and what they are: 16-bit integer or 32-bit float PCM.
struct WavFormat {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    bool isFloat = false;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;
};
// The format of the WAV file whose first `size` bytes are `bytes`, or nothing when it is not
// one this encoder reads. A data size beyond the file is cut to what `fileSize` holds.
std::optional<WavFormat> parseWav(const unsigned char* bytes, std::size_t size, std::uint64_t fileSize);

// Encodes the WAV file `wavPath` into `outputPath`. Blocking: run it off the main thread.
// "" once the output is complete, otherwise the reason; a failed encoding leaves no output.
std::string encodeWavFile(const std::wstring& wavPath, const std::wstring& outputPath, const Settings& settings);

}  // namespace mfaac
