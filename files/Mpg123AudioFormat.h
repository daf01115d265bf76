// Reads MP3 files through libmpg123 instead of JUCE's own decoder, which writes past its
// spectrum buffer on some intensity-stereo frames of damaged files. Decodes to 32-bit float,
// mono or stereo, with the exact length from a scan of the frames. Read only (no writer).
// Threads: a reader belongs to the thread that uses it (loader threads, the browser's
// read-ahead thread); formats are registered on the message thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

class Mpg123AudioFormat final : public juce::AudioFormat
{
public:
    Mpg123AudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override      { return { 32 }; }
    bool canDoStereo() override                             { return true; }
    bool canDoMono() override                               { return true; }
    bool isCompressed() override                            { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override   { return nullptr; }
    using juce::AudioFormat::createWriterFor;
};
