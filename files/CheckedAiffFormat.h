#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The AIFF reader the instrument registers in place of JUCE's own. Its chunks are walked
// first (SampleFileLayout): a file cut short, or one whose "MARK", "INST", "COMT", "APPL" or
// other metadata chunks claim more than the file holds or any sane size, is read through a
// repaired copy of its header that keeps the audio the file really holds; only a file whose
// audio cannot be found is refused. JUCE's reader also accepts any sample width a header
// claims, and with a frame wider than its read buffer it never advances (a loader thread
// spinning for good on a 7 kB file): a file whose sample width is not one of the widths AIFF
// stores, or whose channel count is beyond any sample's, is refused once its header has been
// read. Stateless: used on any thread that opens audio.
class CheckedAiffFormat final : public juce::AiffAudioFormat
{
public:
    static constexpr int maxChannels = 64;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;
    // Only for files that read as they are: a repaired file has no mapping of its own.
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override;
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream*) override;

    // True when a reader's header describes audio the reader can step through: 8, 16, 24 or
    // 32 bits per sample and 1 to maxChannels channels.
    static bool isReadable (const juce::AudioFormatReader& reader) noexcept;
};
