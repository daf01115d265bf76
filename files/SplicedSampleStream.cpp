/*
 * Presents a memory block followed by a slice of another stream as one continuous, seekable
 * stream. Positions count from the start of the block. The source is repositioned before each read
 * from it, so it does not matter where it was left.
 */
#include "SplicedSampleStream.h"

SplicedSampleStream::SplicedSampleStream (juce::MemoryBlock h, juce::InputStream* s, bool owns,
                                          juce::int64 start, juce::int64 length)
    : header (std::move (h)), source (s), ownsSource (owns),
      sourceStart (start), sourceLength (juce::jmax ((juce::int64) 0, length))
{
}

SplicedSampleStream::~SplicedSampleStream()
{
    if (ownsSource)
        delete source;
}

juce::int64 SplicedSampleStream::getTotalLength()
{
    return (juce::int64) header.getSize() + sourceLength;
}

bool SplicedSampleStream::isExhausted()
{
    return position >= getTotalLength();
}

juce::int64 SplicedSampleStream::getPosition()
{
    return position;
}

bool SplicedSampleStream::setPosition (juce::int64 newPosition)
{
    position = juce::jlimit ((juce::int64) 0, getTotalLength(), newPosition);
    return true;
}

int SplicedSampleStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    int done = 0;
    const auto headerSize = (juce::int64) header.getSize();

    if (maxBytesToRead <= 0)
        return 0;

    // A read may straddle the join: with a 44-byte header, position 40 and 10 bytes wanted, 4 come
    // from the header and 6 from the source at sourceStart.
    if (position < headerSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) maxBytesToRead, headerSize - position);
        std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) n);
        position += n;
        done = n;
    }

    const auto wanted = (int) juce::jmin ((juce::int64) (maxBytesToRead - done), getTotalLength() - position);

    if (wanted > 0 && source != nullptr && source->setPosition (sourceStart + position - headerSize))
    {
        const auto got = source->read (dest + done, wanted);

        // Only delivered bytes move the position, so after a short read the next call continues
        // where the data stopped.
        if (got > 0)
        {
            position += got;
            done += got;
        }
    }

    return done;
}
