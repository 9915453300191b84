// The voice-note encoder of the Windows program, under Wine (or Windows): reading the recorded
// WAV file, and encoding it to AAC in MPEG-4 through Media Foundation. Wine 8 ships no AAC
// encoder; there the encoder must say so and leave nothing behind (host/win32/CHECK-ON-WINDOWS.md
// has the encoding itself checked on Windows).
#include "mf/MfAacEncoder.h"

#include "check.h"

#include <windows.h>
#include <mfapi.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds little-endian RIFF bytes in order: tag writes four characters, u32 and u16 the least
// significant byte first, and each returns itself so a file is one chain.
struct Bytes {
    std::vector<unsigned char> data;
    Bytes& tag(const char* t)
    {
        data.insert(data.end(), t, t + 4);
        return *this;
    }
    Bytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes& u16(std::uint16_t v)
    {
        data.push_back(static_cast<unsigned char>(v));
        data.push_back(static_cast<unsigned char>(v >> 8));
        return *this;
    }
    // A 16-byte format chunk: tag 1 is integer PCM, 3 float; byte rate and block size follow, so
    // 44100 Hz, 2 channels, 16 bits give 176400 bytes a second and blocks of 4.
    Bytes& fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
    {
        this->tag("fmt ").u32(16).u16(tag).u16(channels).u32(rate).u32(rate * channels * bits / 8);
        return u16(std::uint16_t(channels * bits / 8)).u16(bits);
    }
};

// The RIFF size field is 0 in every case, the ones that are read included.
Bytes riff() { return Bytes().tag("RIFF").u32(0).tag("WAVE"); }

void readsTheRecordedFormats()
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t fileSize;
        bool ok;
        int rate, channels;
        bool isFloat;
        std::uint64_t offset, dataBytes;
    };
    // Each case holds only headers, and fileSize gives the whole file's length, so offsets and
    // cuts are checked without samples. Headers end at 12 + 24 + 8 = 44; a 3-byte LIST chunk takes
    // 8 + 4 with its pad, putting data at 56; a data size of 0xFFFFFFFF in a 144-byte file is cut
    // to 144 - 44 = 100.
    const Case cases[] = {
        {"16-bit PCM as the recorder writes it", riff().fmt(1, 2, 44100, 16).tag("data").u32(400), 444, true, 44100, 2,
         false, 44, 400},
        {"32-bit float from the microphone's own format", riff().fmt(3, 1, 48000, 32).tag("data").u32(800), 844, true,
         48000, 1, true, 44, 800},
        {"another chunk before the data, odd size padded",
         riff().fmt(1, 1, 44100, 16).tag("LIST").u32(3).tag("abc\0").tag("data").u32(10), 66, true, 44100, 1, false,
         56, 10},
        {"a data size past the end of the file is cut", riff().fmt(1, 2, 44100, 16).tag("data").u32(0xFFFFFFFF), 144,
         true, 44100, 2, false, 44, 100},
        {"8-bit samples", riff().fmt(1, 1, 8000, 8).tag("data").u32(10), 54, false, 0, 0, false, 0, 0},
        {"no channels", riff().fmt(1, 0, 44100, 16).tag("data").u32(10), 54, false, 0, 0, false, 0, 0},
        {"data before the format", riff().tag("data").u32(0).fmt(1, 2, 44100, 16), 44, false, 0, 0, false, 0, 0},
        {"not RIFF", Bytes().tag("RIFX").u32(0).tag("WAVE").fmt(1, 2, 44100, 16).tag("data").u32(0), 44, false, 0, 0,
         false, 0, 0},
        {"no data chunk", riff().fmt(1, 2, 44100, 16), 36, false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto format = mfaac::parseWav(c.bytes.data.data(), c.bytes.data.size(), c.fileSize);
        // A wrong verdict, or a correct refusal, ends the case here; only files read as expected
        // have their format and data checked.
        if (!CHECK(format.has_value() == c.ok, std::string(c.name) + ": read or refused") || !format)
            continue;
        CHECK(format->sampleRate == c.rate && format->channels == c.channels && format->isFloat == c.isFloat,
              std::string(c.name) + ": format");
        CHECK(format->dataOffset == c.offset && format->dataBytes == c.dataBytes,
              std::string(c.name) + ": data at " + std::to_string(format->dataOffset) + ", "
                  + std::to_string(format->dataBytes) + " bytes");
    }
}

std::wstring temporaryFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps parallel runs apart, and names with spaces send such paths to the
    // encoder.
    return std::wstring(folder) + L"corvani " + std::to_wstring(GetCurrentProcessId()) + L" " + name;
}

// One second of a 440 Hz tone, 16-bit stereo at 44.1 kHz.
void writeTone(const std::wstring& path)
{
    const std::uint32_t frames = 44100;
    Bytes wav = riff().fmt(1, 2, 44100, 16).tag("data").u32(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A sine of amplitude 12000 as 16-bit samples, each written to both channels; the data
        // size is 44100 frames times 4 bytes.
        const auto s = std::uint16_t(std::int16_t(12000 * std::sin(2 * 3.14159265358979 * 440 * i / 44100.0)));
        wav.u16(s).u16(s);
    }
    std::ofstream(path.c_str(), std::ios::binary).write(reinterpret_cast<const char*>(wav.data.data()), std::streamsize(wav.data.size()));
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool systemHasAacEncoder()
{
    // Asks Media Foundation for audio encoders producing AAC, then releases each activation object
    // and frees the array before counting them as the answer.
    MFStartup(MF_VERSION, MFSTARTUP_LITE);
    MFT_REGISTER_TYPE_INFO output{MFMediaType_Audio, MFAudioFormat_AAC};
    IMFActivate** found = nullptr;
    UINT32 count = 0;
    MFTEnumEx(MFT_CATEGORY_AUDIO_ENCODER, MFT_ENUM_FLAG_ALL, nullptr, &output, &found, &count);
    for (UINT32 i = 0; i < count; ++i)
        found[i]->Release();
    CoTaskMemFree(found);
    MFShutdown();
    return count > 0;
}

void encodesOrSaysWhyNot()
{
    const std::wstring tone = temporaryFile(L"tone.wav");
    const std::wstring output = temporaryFile(L"voice note.m4a");
    writeTone(tone);
    const std::string error = mfaac::encodeWavFile(tone, output, {});
    // The expectation follows the system: with an encoder, an empty error and a file whose bytes 4
    // to 7 are the MPEG-4 "ftyp" box type; without one, the stated reason and no output file.
    if (systemHasAacEncoder()) {
        CHECK(error.empty(), "encoded: " + error);
        char head[8] = {};
        std::ifstream(output.c_str(), std::ios::binary).read(head, 8);
        CHECK(std::memcmp(head + 4, "ftyp", 4) == 0, "an MPEG-4 file");
    } else {
        std::printf("tst_aacencoder_win: this system has no AAC encoder\n");
        CHECK(error == "No AAC encoder is installed", "the reason: " + error);
        CHECK(!exists(output), "no output is left behind");
    }
    DeleteFileW(output.c_str());
    DeleteFileW(tone.c_str());
}

void unreadableRecordingsLeaveNothing()
{
    const std::wstring missing = temporaryFile(L"missing.wav");
    const std::wstring notWav = temporaryFile(L"not a wav.wav");
    const std::wstring empty = temporaryFile(L"empty.wav");
    const std::wstring output = temporaryFile(L"never.m4a");
    // Three inputs failing at different points: a path never written, bytes that are not RIFF, and
    // a valid header whose data chunk holds 0 bytes.
    std::ofstream(notWav.c_str(), std::ios::binary) << "ID3 this is something else entirely";
    const Bytes header = riff().fmt(1, 2, 44100, 16).tag("data").u32(0);
    std::ofstream(empty.c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data.data()), std::streamsize(header.data.size()));
    const struct {
        const std::wstring* input;
        const char* error;
    } cases[] = {
        {&missing, "The recording could not be read"},
        {&notWav, "The recording is not PCM audio this encoder reads"},
        {&empty, "The microphone delivered no audio"},
    };
    // All three cases share one output path, so a file left by an earlier case also fails the
    // later checks.
    for (const auto& c : cases) {
        const std::string error = mfaac::encodeWavFile(*c.input, output, {});
        CHECK(error == c.error, "expected \"" + std::string(c.error) + "\", got \"" + error + "\"");
        CHECK(!exists(output), std::string(c.error) + ": no output");
    }
    DeleteFileW(notWav.c_str());
    DeleteFileW(empty.c_str());
}

}  // namespace

int main()
{
    readsTheRecordedFormats();
    encodesOrSaysWhyNot();
    unreadableRecordingsLeaveNothing();
    // The exit code is summary's 0 or 1, counted over all three test functions.
    return check::summary("tst_aacencoder_win");
}
