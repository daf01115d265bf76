/*
 * Opening passes two gates: the header layout is examined first and can rule the file out, then
 * the reader built from it must pass isReadable. The streaming path can go through a repaired
 * header, while the mapped path takes only files that need no repair.
 */
#include "CheckedAiffFormat.h"
#include "SampleFileLayout.h"

bool CheckedAiffFormat::isReadable (const juce::AudioFormatReader& reader) noexcept
{
    const auto bits = reader.bitsPerSample;
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32)
           && reader.numChannels >= 1 && reader.numChannels <= (unsigned int) maxChannels;
}

juce::AudioFormatReader* CheckedAiffFormat::createReaderFor (juce::InputStream* sourceStream,
                                                            bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto layout = SampleFileLayout::describeAiff (*sourceStream);

    // A header claiming 65 channels is treated like one whose audio cannot be found.
    if (layout.numChannels > maxChannels)
        layout.audioUnreachable = true;

    return layout.openReader (sourceStream, deleteStreamIfOpeningFails, [this] (juce::InputStream* stream)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::AiffAudioFormat::createReaderFor (stream, false));

        if (reader == nullptr || isReadable (*reader))
            return reader.release();

        // A reader deletes its input when destroyed, so without this the rejected reader would
        // leave the caller a dangling stream pointer.
        reader->input = nullptr;   // the stream stays with the caller
        return (juce::AudioFormatReader*) nullptr;
    });
}

juce::MemoryMappedAudioFormatReader* CheckedAiffFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* CheckedAiffFormat::createMemoryMappedReader (juce::FileInputStream* stream)
{
    std::unique_ptr<juce::FileInputStream> owned (stream);

    if (owned == nullptr)
        return nullptr;

    const auto layout = SampleFileLayout::describeAiff (*owned);

    if (layout.audioUnreachable || ! layout.readsAsIs)
        return nullptr;

    // Ownership of the stream passes to JUCE here; on the earlier returns, owned deletes it.
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (juce::AiffAudioFormat::createMemoryMappedReader (owned.release()));
    return reader != nullptr && isReadable (*reader) ? reader.release() : nullptr;
}
