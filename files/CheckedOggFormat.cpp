/*
 * Before JUCE decodes an Ogg file, libvorbisfile opens it through callbacks over the same JUCE
 * stream, and the channel count of each chained link is compared with the first. A mismatch
 * refuses the file; otherwise the stream goes back to where it began and on to JUCE's reader.
 */
#include "CheckedOggFormat.h"

#include <vorbis/vorbisfile.h>

namespace
{
// libvorbisfile reads through a JUCE stream, with offsets from where the check started.
struct StreamSource
{
    juce::InputStream& stream;
    juce::int64 base;
};

size_t readFromStream (void* buffer, size_t size, size_t count, void* source)
{
    auto& s = *static_cast<StreamSource*> (source);
    const auto wanted = (juce::int64) (size * count);
    if (size == 0 || wanted <= 0)
        return 0;
    // The result follows fread and counts whole items, not bytes: 10 bytes read with size 4 give
    // 2, and an error or the end of the stream gives 0.
    const auto got = s.stream.read (buffer, (int) juce::jmin (wanted, (juce::int64) std::numeric_limits<int>::max()));
    return got > 0 ? (size_t) got / size : 0;
}

int seekInStream (void* source, ogg_int64_t offset, int whence)
{
    auto& s = *static_cast<StreamSource*> (source);
    // With base 100 and the stream at 150, SEEK_CUR by 10 makes offset 60, which lands on 160.
    if (whence == SEEK_CUR)
        offset += s.stream.getPosition() - s.base;
    else if (whence == SEEK_END)
        offset += s.stream.getTotalLength() - s.base;
    return s.stream.setPosition (s.base + offset) ? 0 : -1;
}

long tellStream (void* source)
{
    auto& s = *static_cast<StreamSource*> (source);
    return (long) (s.stream.getPosition() - s.base);
}
} // namespace

bool CheckedOggFormat::hasOneChannelCount (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    StreamSource source { stream, start };
    // The null close callback makes ov_clear free only the decoder's state, so the stream survives
    // for JUCE's reader.
    const ov_callbacks callbacks { &readFromStream, &seekInStream, nullptr, &tellStream };

    OggVorbis_File file {};
    bool oneCount = true;

    // A stream libvorbisfile cannot open is left to JUCE's reader, which refuses it as well.
    if (ov_open_callbacks (&source, &file, nullptr, 0, callbacks) == 0)
    {
        const auto* first = ov_info (&file, 0);

        for (long link = 1; first != nullptr && link < ov_streams (&file) && oneCount; ++link)
        {
            const auto* info = ov_info (&file, (int) link);
            oneCount = info != nullptr && info->channels == first->channels;
        }

        ov_clear (&file);
    }

    stream.setPosition (start);
    return oneCount;
}

juce::AudioFormatReader* CheckedOggFormat::createReaderFor (juce::InputStream* sourceStream,
                                                           bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    if (! hasOneChannelCount (*sourceStream))
    {
        // JUCE's reader never receives a refused stream, so the ownership flag has to be honoured
        // here.
        if (deleteStreamIfOpeningFails)
            delete sourceStream;
        return nullptr;
    }

    return juce::OggVorbisAudioFormat::createReaderFor (sourceStream, deleteStreamIfOpeningFails);
}
