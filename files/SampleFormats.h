#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The audio file types the instrument reads, registered the same way by the processor, the
// layers made outside it, the tests and the benchmarks: WAV (the default format), AIFF and Ogg
// Vorbis through readers that repair or refuse files JUCE's own would choke on, then FLAC and
// MP3 as JUCE's basic set has them. registerAll is called on the thread that owns the format
// manager; openReader on any thread that opens audio (the readers are stateless).
class SampleFormats final
{
public:
    static void registerAll (juce::AudioFormatManager& formats);

    // A reader of the file, or none when no registered reader takes it. The readers its
    // extension names come first; when they refuse it (real kits hold AIFF files named ".wav"
    // and the like), every other reader is tried on its content before it counts as no audio.
    // Anything but a regular file (a named pipe, a device) has no reader.
    static std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file);
};
