/*
 * Decodes MP3 streams to interleaved float through libmpg123 and hands them to JUCE as an audio
 * format. Constructing the format initialises the library, and createReaderFor then builds a
 * reader whose constructor opens, scans and measures the stream, leaving it unopened if a step it
 * checks fails. The library pulls its bytes through two callbacks that work on the stream the
 * reader holds. Reads continue from a remembered frame position and seek only when a request
 * starts elsewhere.
 */
#include "files/Mpg123AudioFormat.h"

#include <mpg123.h>
#include <mutex>
#include <vector>

namespace
{
constexpr juce::int64 maxFrames = (juce::int64) 1 << 28;   // the same cap as every decode
constexpr long sampleRates[] { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };

void initialiseLibrary()
{
    // Each format object calls this, so the flag keeps the library's set-up to a single run even
    // when several threads construct formats at once.
    static std::once_flag once;
    std::call_once (once, [] { mpg123_init(); });
}

// libmpg123 reads through these, from the JUCE stream the reader owns.
mpg123_ssize_t readFromStream (void* handle, void* buffer, size_t bytes)
{
    auto* stream = static_cast<juce::InputStream*> (handle);
    // InputStream::read takes an int, so a larger request is cut to what fits; the library accepts
    // fewer bytes than it asked for.
    const int wanted = (int) juce::jmin (bytes, (size_t) std::numeric_limits<int>::max());
    return (mpg123_ssize_t) stream->read (buffer, wanted);
}

off_t seekInStream (void* handle, off_t offset, int whence)
{
    auto* stream = static_cast<juce::InputStream*> (handle);
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += stream->getPosition();
    else if (whence == SEEK_END)
    {
        // A negative length means the stream does not know its size, so a seek from the end has to
        // fail.
        const auto total = stream->getTotalLength();
        if (total < 0)
            return -1;
        target += total;
    }
    if (target < 0 || ! stream->setPosition (target))
        return -1;
    return (off_t) stream->getPosition();
}

class Mpg123Reader final : public juce::AudioFormatReader
{
public:
    explicit Mpg123Reader (juce::InputStream* source) : juce::AudioFormatReader (source, "MP3 file")
    {
        usesFloatingPointData = true;
        bitsPerSample = 32;

        int error = MPG123_OK;
        handle = mpg123_new (nullptr, &error);
        if (handle == nullptr)
            return;

        mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the library's default output formats first, so float is the only encoding it can
        // choose.
        mpg123_format_none (handle);
        for (auto rate : sampleRates)
            mpg123_format (handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

        if (mpg123_replace_reader_handle (handle, readFromStream, seekInStream, nullptr) != MPG123_OK
            || mpg123_open_handle (handle, input) != MPG123_OK)
            return;

        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
            || rate <= 0 || channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
            return;
        mpg123_format_none (handle);
        mpg123_format (handle, rate, channels, MPG123_ENC_FLOAT_32);   // no format changes mid-stream

        // The scan walks every frame, which makes the length below exact instead of an estimate
        // from the first frames.
        mpg123_scan (handle);
        const auto length = (juce::int64) mpg123_length (handle);
        if (length <= 0 || length > maxFrames)
            return;

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        lengthInSamples = length;
        // Set last, so a return at an earlier step leaves the reader marked as not open.
        opened = true;
    }

    ~Mpg123Reader() override
    {
        if (handle != nullptr)
        {
            // The handle goes first: the base class destructor deletes the stream afterwards, and
            // the callbacks use that stream.
            mpg123_close (handle);
            mpg123_delete (handle);
        }
    }

    bool isOpen() const noexcept { return opened; }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        if (! opened)
            return false;

        if (startSampleInFile != position)
        {
            if (mpg123_seek (handle, (off_t) startSampleInFile, SEEK_SET) < 0)
                return false;
            position = startSampleInFile;
        }

        const int channels = (int) numChannels;
        int done = 0;
        while (done < numSamples)
        {
            const int frames = juce::jmin (numSamples - done, 4096);
            interleaved.resize ((size_t) (frames * channels));
            size_t bytes = 0;
            const int result = mpg123_read (handle, interleaved.data(), interleaved.size() * sizeof (float), &bytes);
            // Bytes become frames: 32768 bytes of stereo floats are 32768 / (4 * 2) = 4096 frames.
            const int got = (int) (bytes / (sizeof (float) * (size_t) channels));

            for (int ch = 0; ch < numDestChannels; ++ch)
            {
                if (destSamples[ch] == nullptr)
                    continue;
                auto* dest = reinterpret_cast<float*> (destSamples[ch]) + startOffsetInDestBuffer + done;
                // Destination channels beyond the source repeat its last one, so a mono file fills
                // left and right alike.
                const int source = juce::jmin (ch, channels - 1);
                for (int i = 0; i < got; ++i)
                    dest[i] = interleaved[(size_t) (i * channels + source)];
                std::fill (dest + got, dest + frames, 0.0f);   // a short read leaves silence, never old data
            }

            // Advances by the decoded frames only. If 100 of 4096 arrive, a request for the
            // following block no longer matches the position and seeks.
            position += got;
            done += frames;
            if (got < frames || (result != MPG123_OK && result != MPG123_DONE))
            {
                // Blocks not attempted after a short read or an error are silenced too, so the
                // whole requested range is written.
                for (int ch = 0; ch < numDestChannels; ++ch)
                    if (destSamples[ch] != nullptr)
                        std::fill (reinterpret_cast<float*> (destSamples[ch]) + startOffsetInDestBuffer + done,
                                   reinterpret_cast<float*> (destSamples[ch]) + startOffsetInDestBuffer + numSamples, 0.0f);
                break;
            }
        }
        return true;
    }

private:
    mpg123_handle* handle = nullptr;
    std::vector<float> interleaved;
    // Frame the decoder delivers next.
    juce::int64 position = 0;
    bool opened = false;
};
}

Mpg123AudioFormat::Mpg123AudioFormat() : juce::AudioFormat ("MP3 file", ".mp3")
{
    initialiseLibrary();
}

juce::Array<int> Mpg123AudioFormat::getPossibleSampleRates()
{
    juce::Array<int> rates;
    for (auto rate : sampleRates)
        rates.add ((int) rate);
    return rates;
}

juce::AudioFormatReader* Mpg123AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<Mpg123Reader> (sourceStream);
    if (reader->isOpen())
        return reader.release();

    // The base class destructor deletes its input, so the pointer must be cleared before the
    // failed reader goes out of scope.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;   // the caller keeps its stream
    return nullptr;
}
