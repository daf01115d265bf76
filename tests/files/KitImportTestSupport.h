// Helpers of the kit import tests: a temporary kit folder, hand-written kit documents, short
// generated samples and readers of the converted tree.
#pragma once

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "core/StateIds.h"
#include "files/KitImporter.h"
#include "support/ProcessorFixture.h"
#include "files/SampleFormats.h"

namespace kit_import_test
{

// Each import goes through the static entry point, so no settings or processor are needed and the
// SFZ choice is an argument instead of a preference.
class KitFolder
{
public:
    KitFolder()
    {
        folder.createDirectory();
        // The importer gets this manager to open samples with. Without the formats, a marker that
        // depends on a sample's length could not be worked out.
        SampleFormats::registerAll (formats);
    }

    ~KitFolder()  { folder.deleteRecursively(); }

    // Makes missing parent folders and replaces an existing file, so one name can serve a whole
    // loop. The last arguments write UTF-8 without a byte-order mark and leave line ends alone; by
    // default JUCE would turn them into CR LF.
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    // A silent mono WAV of the given length and rate.
    juce::File writeSample (const juce::String& relativePath, int numSamples, double sampleRate = 44100.0) const
    {
        return writeTestWav (folder.getChildFile (relativePath), { std::vector<float> ((size_t) numSamples, 0.0f) },
                             sampleRate, 16);
    }

    // Passes on only the converted tree, so tests recognise a refused file by an invalid one.
    juce::ValueTree import (int kind, const juce::File& file, bool sfzGroupAsLayers = false)
    {
        KitImportOptions options;
        options.sfzGroupAsLayers = sfzGroupAsLayers;
        return KitImporter::importFile (kind, file, formats, options).kit;
    }

    juce::String path (const juce::String& relativePath) const
    {
        return folder.getChildFile (relativePath).getFullPathName();
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("rb2-kit-import-" + juce::Uuid().toString());
    juce::AudioFormatManager formats;
};

// A missing Pads element or an index out of range gives an invalid tree, not a crash, so calls can
// be chained.
inline juce::ValueTree padOf (const juce::ValueTree& kit, int index)
{
    return kit.getChildWithName (StateIds::Pads).getChild (index);
}

// The index counts all children of the pad, not only its layers.
inline juce::ValueTree layerOf (const juce::ValueTree& kit, int pad, int layer)
{
    return padOf (kit, pad).getChild (layer);
}

// A missing property reads as 0.0, the same as a stored zero.
inline double number (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return (double) tree.getProperty (key);
}

// Lengths of the three nodes of a layer's envelope.
inline std::vector<double> envelopeLengths (const juce::ValueTree& layer)
{
    // Stays empty for a layer without an envelope.
    std::vector<double> lengths;

    for (const auto& node : layer.getChildWithName (StateIds::LayerEnv))
        lengths.push_back ((double) node.getProperty (StateIds::length));

    return lengths;
}

}
