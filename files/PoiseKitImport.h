// Reader of Poise drum kits (".dkt"): an XML document whose root carries "FileType" "Poise Drum
// Kit", with up to 64 pad elements of up to 16 layer elements each. Pad and layer values are
// mapped to today's keys and units (gains to decibels, balance to pan, effect amounts to their
// parameter ranges, layer modes), and the Poise amplitude envelope, given as fractions of the
// sample's length, becomes layer markers and a layer envelope: for that the header of each
// layer's sample is read. Stateless; message thread.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

class PoiseKitImport final
{
public:
    // The converted kit ("ConvertedKit" with one "Pads" child), or an invalid tree when the
    // file is no XML or its root's "FileType" is not exactly "Poise Drum Kit".
    static juce::ValueTree importKit (const juce::File& kitFile, juce::AudioFormatManager& formats);

    static constexpr int maxPads = 64;
    static constexpr int maxLayersPerPad = 16;
};
