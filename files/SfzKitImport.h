// Reader of SFZ instruments (".sfz") by plain text search, not a tokenizer: the headers
// "<region>" and "<group>" and the opcodes "sample=", "volume=", "pan=", "lovel=" and "hivel="
// are found as text (letter case ignored); everything else is ignored, key ranges included, so
// regions land on pads in file order. Region mode makes one pad per region; group mode (the
// preference "SfzGroupAsLayers", only when the file has a "<group>") one pad per group with its
// regions as layers. The file's text is cut by positions, so large files cost linear time.
// Stateless; message thread.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SfzKitImport final
{
public:
    // The converted kit ("ConvertedKit" with one "Pads" child), or an invalid tree when no
    // region gave a sample (unreadable file included).
    static juce::ValueTree importFile (const juce::File& sfzFile, bool groupsAsLayers);

    // The same for SFZ text; relative sample paths are taken against the folder.
    static juce::ValueTree importText (const juce::String& text, const juce::File& sfzFolder, bool groupsAsLayers);

    // Reads one region's text into the layer; false (and the layer untouched) when it names no
    // sample.
    static bool parseSfzRegion (juce::ValueTree& layer, const juce::String& regionText, const juce::File& sfzFolder);

    static constexpr int maxPads = 64;
    static constexpr int maxLayersPerPad = 16;
};
