#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The WAV reader the instrument registers in place of JUCE's own. Before JUCE's reader parses
// a file, its chunks are walked (SampleFileLayout): a file claiming more channels than any
// sample the instrument plays could need is refused (JUCE lays such channel counts out as
// speaker types past the end of its own channel-type list); a file cut short, or one whose
// metadata chunks claim more than the file holds or any sane size ("cue ", "smpl", "inst"
// of gigabytes, which JUCE would allocate), is read through a repaired copy of its header
// that keeps the audio the file really holds. Only a file whose audio cannot be found is
// refused. Everything else is JUCE's reader unchanged.
// Stateless: used on any thread that opens audio (loader threads, waveform thread, message).
class CheckedWavFormat final : public juce::WavAudioFormat
{
public:
    static constexpr int maxChannels = 64;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;
    // Only for files that read as they are: a repaired file has no mapping of its own.
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream*) override;
};
