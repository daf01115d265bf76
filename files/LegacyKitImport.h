// Reader of the instrument's first-generation files: kits saved by the first edition as
// ".pulsekit" (root "Rimbalto", "version" 3 or 4) or ".pulsek" (version 4) and beats
// ".pulsekb" (root "RimbaltoBeat", version 4). The file's own tree is kept and rewritten in
// place into today's keys: pad outputs renumbered, old distortion and compressor keys renamed,
// the pad pitch envelope moved into every layer, attack and decay markers turned into a layer
// envelope, version-3 gains and percentages converted, and the kit-wide "Unique" settings
// turned into "Sends" and a master "Bus". Stateless; message thread.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class LegacyKitImport final
{
public:
    // Each returns the converted tree (its type is the file's root tag) or an invalid tree
    // when the file is unreadable, not XML, has another root, a "FileType" other than
    // "DrumKit" or a version it does not accept.
    static juce::ValueTree importKit (const juce::File&);       // ".pulsekit", versions 3 and 4
    static juce::ValueTree importKitFile (const juce::File&);   // ".pulsek", version 4
    static juce::ValueTree importBeat (const juce::File&);      // ".pulsekb", version 4

    // The shared reader of ".pulsek" and ".pulsekb" documents.
    static juce::ValueTree convertFirstGenerationKitXml (const juce::XmlElement* root, const juce::File& kitFile);

    // Brings a version-3 pad to the version-4 values (gains to decibels, percentages and
    // milliseconds to fractions and seconds, old layer modes).
    static void upgradeVersion3Pad (juce::ValueTree& pad);

    static constexpr int maxPads = 64;
    static constexpr int maxLayersPerPad = 16;
};
