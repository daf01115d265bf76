/*
 * Opens WAV streams through JUCE's reader only after describeWav has examined them. Streamed
 * reading goes through the layout's openReader, while memory mapping is granted only to a file
 * that needs no repair.
 */
#include "CheckedWavFormat.h"
#include "SampleFileLayout.h"

juce::AudioFormatReader* CheckedWavFormat::createReaderFor (juce::InputStream* sourceStream,
                                                           bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto layout = SampleFileLayout::describeWav (*sourceStream);

    if (layout.numChannels > maxChannels)
        layout.audioUnreachable = true;

    return layout.openReader (sourceStream, deleteStreamIfOpeningFails, [this] (juce::InputStream* stream)
    {
        // JUCE gets false here because the caller's deletion wish has already gone to openReader.
        return juce::WavAudioFormat::createReaderFor (stream, false);
    });
}

juce::MemoryMappedAudioFormatReader* CheckedWavFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* CheckedWavFormat::createMemoryMappedReader (juce::FileInputStream* stream)
{
    // Takes ownership at once, so that each early return below deletes the stream.
    std::unique_ptr<juce::FileInputStream> owned (stream);

    if (owned == nullptr)
        return nullptr;

    const auto layout = SampleFileLayout::describeWav (*owned);

    if (layout.numChannels > maxChannels || layout.audioUnreachable || ! layout.readsAsIs)
        return nullptr;

    return juce::WavAudioFormat::createMemoryMappedReader (owned.release());
}
