#include "CheckedWavFormat.h"

int CheckedWavFormat::readChannelCount (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    int channels = -1;

    const auto riffType = stream.readInt();
    const bool isRiff = riffType == (int) juce::ByteOrder::littleEndianInt ("RIFF")
                        || riffType == (int) juce::ByteOrder::littleEndianInt ("RF64")
                        || riffType == (int) juce::ByteOrder::littleEndianInt ("BW64");

    if (isRiff)
    {
        stream.skipNextBytes (4);

        if (stream.readInt() == (int) juce::ByteOrder::littleEndianInt ("WAVE"))
        {
            // A bounded walk over the chunk headers: a hostile file cannot keep it going.
            for (int chunk = 0; chunk < 4096 && ! stream.isExhausted(); ++chunk)
            {
                const auto chunkType = stream.readInt();
                const auto chunkLength = (juce::int64) (juce::uint32) stream.readInt();

                if (chunkType == (int) juce::ByteOrder::littleEndianInt ("fmt "))
                {
                    if (chunkLength >= 4)
                    {
                        stream.skipNextBytes (2);   // format tag
                        channels = (int) (juce::uint16) stream.readShort();
                    }
                    break;
                }

                const auto next = stream.getPosition() + chunkLength + (chunkLength & 1);

                if (! stream.setPosition (next) || stream.getPosition() != next)
                    break;
            }
        }
    }

    stream.setPosition (start);
    return channels;
}

juce::AudioFormatReader* CheckedWavFormat::createReaderFor (juce::InputStream* sourceStream,
                                                           bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    const auto start = sourceStream->getPosition();
    const auto channels = readChannelCount (*sourceStream);

    if (channels > maxChannels || sourceStream->getPosition() != start)
    {
        if (deleteStreamIfOpeningFails)
            delete sourceStream;
        return nullptr;
    }

    return juce::WavAudioFormat::createReaderFor (sourceStream, deleteStreamIfOpeningFails);
}

juce::MemoryMappedAudioFormatReader* CheckedWavFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* CheckedWavFormat::createMemoryMappedReader (juce::FileInputStream* stream)
{
    std::unique_ptr<juce::FileInputStream> owned (stream);

    if (owned == nullptr || readChannelCount (*owned) > maxChannels)
        return nullptr;

    return juce::WavAudioFormat::createMemoryMappedReader (owned.release());
}
