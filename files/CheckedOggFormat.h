#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The Ogg Vorbis reader the instrument registers in place of JUCE's own. An Ogg file may be a
// chain of streams, each with its own channel count; JUCE's reader sizes everything for the
// first stream's channels and copies as many from every later one, reading past the end of a
// later stream's channel list when it has fewer. A chained file whose streams do not all have
// the first one's channel count is refused before JUCE's reader opens it (the loaders then say
// "Unsupported audio!"). Stateless: used on any thread that opens audio.
class CheckedOggFormat final : public juce::OggVorbisAudioFormat
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    // [any] True unless the stream, read from its current position (restored afterwards), is
    // an Ogg Vorbis chain whose streams differ in channel count.
    static bool hasOneChannelCount (juce::InputStream& stream);
};
