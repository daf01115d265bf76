// Reader of Geist drum kits (".geistkit"): an XML document whose root's children are pads 1 to
// 64, most values normalised to 0..1. Values are mapped to today's units, the Geist pad mode
// becomes a layer mode, "[RELATIVE]" sample paths are resolved beside the kit, and each layer's
// start and end points (in samples) become markers in seconds, for which the header of the
// layer's sample is read. Always gives 64 pads. Stateless; message thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

class GeistKitImport final
{
public:
    // The converted kit ("ConvertedKit" with one "Pads" child of 64 pads), or an invalid tree
    // when the file is no XML.
    static juce::ValueTree importKit (const juce::File& kitFile, juce::AudioFormatManager& formats);

    // The file a Geist "AudioFileName" names. "[RELATIVE]" paths are relative to the kit file as
    // if it were a folder ("../x" lies beside the kit), but a sample found beside the kit under
    // the plain relative path is taken first.
    static juce::File resolveAudioFileName (const juce::String& audioFileName, const juce::File& kitFile);

    static constexpr int numPads = 64;
    static constexpr int maxLayersPerPad = 16;
};
