#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The audio file types the instrument reads, registered the same way by the processor, the
// layers made outside it, the tests and the benchmarks: WAV (the default format), AIFF and Ogg
// Vorbis through readers that repair or refuse files JUCE's own would choke on, then FLAC and
// MP3 as JUCE's basic set has them. Called on the thread that owns the format manager.
class SampleFormats final
{
public:
    static void registerAll (juce::AudioFormatManager& formats);
};
