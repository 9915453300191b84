/*
 * Encodes a WAV recording to AAC in an MPEG-4 file with Media Foundation, synchronously on the
 * calling thread. encodeWavFile reads the first 4 KB, and parseWav finds the format and data
 * chunks in them. The file-local encode then builds a sink writer with an AAC output stream and a
 * 16-bit PCM input type. It feeds that writer tenth-of-a-second samples from SampleReader, which
 * turns 32-bit float into 16-bit integers. A failure returns a message and deletes the output
 * file; an empty string means success.
 */
#include "MfAacEncoder.h"

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace mfaac {
namespace {

// Little-endian reads. The top byte is widened first, so the shift into bit 31 stays unsigned.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

// A COM pointer released at the end of its scope.
template <typename T>
struct Com {
    // Filled through out() by a creating call and released when the wrapper leaves scope.
    T* p = nullptr;
    ~Com()
    {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

std::string failed(const char* step, HRESULT hr)
{
    // Formats the step and the HRESULT in hex. For example, hr 0x1 gives "(0x00000001)".
    char text[160];
    std::snprintf(text, sizeof text, "The voice note could not be encoded: %s failed (0x%08lx)", step,
                  static_cast<unsigned long>(hr));
    return text;
}

bool aacEncoderInstalled()
{
    MFT_REGISTER_TYPE_INFO output{MFMediaType_Audio, MFAudioFormat_AAC};
    IMFActivate** found = nullptr;
    UINT32 count = 0;
    // Enumerates every registered audio encoder with AAC output. Each returned activation object
    // is released and the array freed, because only the count is used.
    const HRESULT hr = MFTEnumEx(MFT_CATEGORY_AUDIO_ENCODER, MFT_ENUM_FLAG_ALL, nullptr, &output, &found, &count);
    for (UINT32 i = 0; i < count; ++i)
        found[i]->Release();
    CoTaskMemFree(found);
    return SUCCEEDED(hr) && count > 0;
}

// Sets the fields both media types share. Each setter runs only if every earlier one succeeded,
// and the first failing HRESULT is returned. Bits per sample is fixed at 16 because SampleReader
// delivers 16-bit integers.
HRESULT audioType(IMFMediaType** type, const GUID& subtype, int rate, int channels)
{
    HRESULT hr = MFCreateMediaType(type);
    if (SUCCEEDED(hr))
        hr = (*type)->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr))
        hr = (*type)->SetGUID(MF_MT_SUBTYPE, subtype);
    if (SUCCEEDED(hr))
        hr = (*type)->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (SUCCEEDED(hr))
        hr = (*type)->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, UINT32(rate));
    if (SUCCEEDED(hr))
        hr = (*type)->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, UINT32(channels));
    return hr;
}

// Reads the WAV's samples as 16-bit integers, a tenth of a second at a time.
class SampleReader {
public:
    // Seeks to the data chunk. m_left counts the data bytes not yet read.
    SampleReader(std::ifstream& file, const WavFormat& format) : m_file(file), m_format(format), m_left(format.dataBytes)
    {
        m_file.seekg(std::streamoff(format.dataOffset));
    }
    // Fewer than asked only at the end; empty when nothing is left.
    std::vector<std::int16_t> next()
    {
        const std::size_t bytesPerSample = std::size_t(m_format.bitsPerSample / 8);
        const std::size_t frame = bytesPerSample * std::size_t(m_format.channels);
        // A tenth of a second, or less when less is left. At 44100 Hz stereo 16-bit this is 4410
        // frames × 4 = 17640 bytes, and the next line trims any partial frame.
        const std::uint64_t want = std::min<std::uint64_t>(m_left, std::uint64_t(m_format.sampleRate / 10) * frame);
        std::vector<unsigned char> bytes(std::size_t(want - want % frame));
        m_file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        // A short read keeps whole frames only. Once the file is exhausted the next call reads
        // nothing and returns empty, which ends the encoding loop.
        bytes.resize(std::size_t(m_file.gcount()) / frame * frame);
        m_left -= bytes.size();
        std::vector<std::int16_t> samples(bytes.size() / bytesPerSample);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const unsigned char* p = bytes.data() + i * bytesPerSample;
            if (m_format.isFloat) {
                float value;
                std::memcpy(&value, p, 4);
                // Float samples are clamped to [-1, 1] and scaled, so 0.5 becomes 16383.
                samples[i] = std::int16_t(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
            } else {
                // 16-bit integer PCM is copied as it is, with the unsigned read reinterpreted as
                // signed.
                samples[i] = std::int16_t(le16(p));
            }
        }
        return samples;
    }

private:
    std::ifstream& m_file;
    WavFormat m_format;
    std::uint64_t m_left;
};

std::string encode(std::ifstream& file, const WavFormat& format, const std::wstring& outputPath,
                   const Settings& settings)
{
    // Checked first so that a missing encoder gets its own message instead of a failed HRESULT.
    if (!aacEncoderInstalled())
        return "No AAC encoder is installed";
    Com<IMFAttributes> attributes;
    HRESULT hr = MFCreateAttributes(attributes.out(), 1);
    if (SUCCEEDED(hr))
        hr = attributes->SetGUID(MF_TRANSCODE_CONTAINERTYPE, MFTranscodeContainerType_MPEG4);
    Com<IMFSinkWriter> writer;
    if (SUCCEEDED(hr))
        hr = MFCreateSinkWriterFromURL(outputPath.c_str(), nullptr, attributes.p, writer.out());
    if (FAILED(hr))
        return failed("creating the MPEG-4 file", hr);

    Com<IMFMediaType> output;
    hr = audioType(output.out(), MFAudioFormat_AAC, settings.sampleRate, settings.channels);
    if (SUCCEEDED(hr))
        hr = output->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, UINT32(settings.bitRate / 8));
    DWORD stream = 0;
    if (SUCCEEDED(hr))
        hr = writer->AddStream(output.p, &stream);
    if (FAILED(hr))
        return failed("choosing the AAC format", hr);

    Com<IMFMediaType> input;
    // The input type describes the recording as it is read: its own rate and channels at 2 bytes
    // per sample, so stereo gives 4. The output type uses the settings.
    const UINT32 blockAlign = UINT32(format.channels * 2);
    hr = audioType(input.out(), MFAudioFormat_PCM, format.sampleRate, format.channels);
    if (SUCCEEDED(hr))
        hr = input->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, blockAlign);
    if (SUCCEEDED(hr))
        hr = input->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, UINT32(format.sampleRate) * blockAlign);
    if (SUCCEEDED(hr))
        hr = writer->SetInputMediaType(stream, input.p, nullptr);
    if (FAILED(hr))
        return failed("accepting the recorded samples", hr);
    // Writing can begin only after both media types are set.
    if (FAILED(hr = writer->BeginWriting()))
        return failed("starting the encoder", hr);

    SampleReader reader(file, format);
    // Running frame count, used to timestamp each sample.
    LONGLONG written = 0;  // frames
    for (std::vector<std::int16_t> samples = reader.next(); !samples.empty(); samples = reader.next()) {
        const DWORD bytes = DWORD(samples.size() * sizeof(std::int16_t));
        Com<IMFMediaBuffer> buffer;
        Com<IMFSample> sample;
        BYTE* data = nullptr;
        hr = MFCreateMemoryBuffer(bytes, buffer.out());
        if (SUCCEEDED(hr) && SUCCEEDED(hr = buffer->Lock(&data, nullptr, nullptr))) {
            std::memcpy(data, samples.data(), bytes);
            buffer->Unlock();
            hr = buffer->SetCurrentLength(bytes);
        }
        if (SUCCEEDED(hr))
            hr = MFCreateSample(sample.out());
        if (SUCCEEDED(hr))
            hr = sample->AddBuffer(buffer.p);
        // Times in units of 100 ns.
        const LONGLONG frames = LONGLONG(samples.size()) / format.channels;
        // The time is in 100 ns units. After 4410 frames at 44100 Hz, the next sample starts at
        // 4410 × 10000000 / 44100 = 1000000, which is 0.1 s.
        if (SUCCEEDED(hr))
            hr = sample->SetSampleTime(written * 10000000 / format.sampleRate);
        if (SUCCEEDED(hr))
            hr = sample->SetSampleDuration(frames * 10000000 / format.sampleRate);
        if (SUCCEEDED(hr))
            hr = writer->WriteSample(stream, sample.p);
        if (FAILED(hr))
            return failed("encoding the samples", hr);
        written += frames;
    }
    // Completes the MPEG-4 file. A return before this point leaves the file incomplete, and
    // encodeWavFile deletes it.
    if (FAILED(hr = writer->Finalize()))
        return failed("finishing the MPEG-4 file", hr);
    return {};
}

}  // namespace

// bytes holds the first size bytes of the file, and fileSize is the whole length. Only the data
// chunk's header must lie in the buffer; its body may run past it.
std::optional<WavFormat> parseWav(const unsigned char* bytes, std::size_t size, std::uint64_t fileSize)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::optional<WavFormat> format;
    // Chunks follow one another, each padded to an even size.
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint32_t length = le32(bytes + at + 4);
        const unsigned char* body = bytes + at + 8;
        if (std::memcmp(bytes + at, "fmt ", 4) == 0) {
            // The fmt body needs at least 16 bytes, all inside the buffer.
            if (length < 16 || at + 8 + 16 > size)
                return std::nullopt;
            WavFormat f;
            const std::uint16_t tag = le16(body);
            f.channels = le16(body + 2);
            f.sampleRate = int(le32(body + 4));
            f.bitsPerSample = le16(body + 14);
            f.isFloat = tag == 3;
            const bool pcm16 = tag == 1 && f.bitsPerSample == 16;
            const bool float32 = tag == 3 && f.bitsPerSample == 32;
            // Accepts only 16-bit integer PCM or 32-bit float, with 1 to 8 channels and a positive
            // rate.
            if (!(pcm16 || float32) || f.channels < 1 || f.channels > 8 || f.sampleRate <= 0)
                return std::nullopt;
            format = f;
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            // A data chunk that comes before any fmt chunk is rejected.
            if (!format)
                return std::nullopt;
            format->dataOffset = at + 8;
            // The declared length is trimmed to what the file holds. A chunk that claims 1000000
            // bytes but ends 40000 bytes after its offset gives 40000.
            const std::uint64_t available = fileSize > format->dataOffset ? fileSize - format->dataOffset : 0;
            format->dataBytes = std::min<std::uint64_t>(length, available);
            return format;
        }
        // Skips the 8-byte header, the body and a pad byte for odd lengths, so length 7 advances
        // 16. Running out of buffer without a data chunk yields nullopt.
        at += 8 + std::size_t(length) + (length & 1);
    }
    return std::nullopt;
}

std::string encodeWavFile(const std::wstring& wavPath, const std::wstring& outputPath, const Settings& settings)
{
    std::ifstream file(wavPath.c_str(), std::ios::binary);
    if (!file)
        return "The recording could not be read";
    file.seekg(0, std::ios::end);
    const auto fileSize = std::uint64_t(file.tellg());
    file.seekg(0);
    // Only these 4096 bytes are parsed, so the fmt chunk and the data chunk's header must lie
    // within them.
    unsigned char head[4096];
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const std::optional<WavFormat> format = parseWav(head, std::size_t(file.gcount()), fileSize);
    if (!format)
        return "The recording is not PCM audio this encoder reads";
    if (format->dataBytes == 0)
        return "The microphone delivered no audio";
    // A short header read leaves the stream in a failed end-of-file state; clearing it lets
    // SampleReader seek and read.
    file.clear();

    // Its own apartment on this worker thread; Media Foundation for the length of the call.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::string error;
    // MFShutdown is paired only with a successful MFStartup.
    if (const HRESULT hr = MFStartup(MF_VERSION, MFSTARTUP_LITE); FAILED(hr)) {
        error = failed("starting Media Foundation", hr);
    } else {
        error = encode(file, *format, outputPath, settings);
        MFShutdown();
    }
    // CoUninitialize balances only a successful CoInitializeEx. A thread already in another
    // apartment gets a failure here and is left as it is.
    if (SUCCEEDED(com))
        CoUninitialize();
    // Any failure removes the output, so a failed call leaves no partial file behind.
    if (!error.empty())
        DeleteFileW(outputPath.c_str());
    return error;
}

}  // namespace mfaac
