#include "CheckedAiffFormat.h"

bool CheckedAiffFormat::isReadable (const juce::AudioFormatReader& reader) noexcept
{
    const auto bits = reader.bitsPerSample;
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32)
           && reader.numChannels >= 1 && reader.numChannels <= (unsigned int) maxChannels;
}

juce::AudioFormatReader* CheckedAiffFormat::createReaderFor (juce::InputStream* sourceStream,
                                                            bool deleteStreamIfOpeningFails)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::AiffAudioFormat::createReaderFor (sourceStream,
                                                                                            deleteStreamIfOpeningFails));
    if (reader == nullptr || isReadable (*reader))
        return reader.release();

    // The reader owns the stream now; a caller that keeps its stream on failure gets it back.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::MemoryMappedAudioFormatReader* CheckedAiffFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* CheckedAiffFormat::createMemoryMappedReader (juce::FileInputStream* stream)
{
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (juce::AiffAudioFormat::createMemoryMappedReader (stream));
    return reader != nullptr && isReadable (*reader) ? reader.release() : nullptr;
}
