#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The WAV reader the instrument registers in place of JUCE's own. Before JUCE's reader parses
// a file, the "fmt " chunk is looked up and a file claiming more channels than any sample the
// instrument plays could need is refused: JUCE lays such channel counts out as speaker types
// past the end of its own channel-type list. Everything else is JUCE's reader unchanged.
// Stateless: used on any thread that opens audio (loader threads, waveform thread, message).
class CheckedWavFormat final : public juce::WavAudioFormat
{
public:
    static constexpr int maxChannels = 64;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream*) override;

    // The channel count the first "fmt " chunk of a RIFF, RF64 or BW64 stream gives, read from
    // the stream's current position, which is restored afterwards. -1 when the stream is not
    // such a file or has no readable "fmt " chunk (JUCE's reader then refuses it as well).
    static int readChannelCount (juce::InputStream& stream);
};
