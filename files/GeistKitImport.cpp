/*
 * Turns a Geist XML document into a kit tree of pads and layers. importKit parses the file and
 * walks 64 pad slots: writePad sets a pad's own values, and makeLayer builds the tree of each
 * layer that is kept. GeistElement reads the attribute text with fallbacks, and the numbers are
 * then scaled and limited to the kit's ranges. A layer's sample reference has to be written before
 * its markers, because writeMarkers finds the sample through that layer to learn its rate and
 * length.
 */
#include "GeistKitImport.h"

#include "ImportedSamplePath.h"
#include "KitImportReader.h"
#include "KitImporter.h"

#include "../core/StateIds.h"

#include <cmath>

namespace
{
    const juce::Identifier nameKey { "name" };
    const juce::Identifier stringKey { "string" };
    const juce::Identifier fixedStringType { "FixedString" };
    const juce::Identifier velocitySplitType { "LayerVelocitySplit" };
    const juce::String relativeTag { "[RELATIVE]" };

    // Every Geist value is attribute text.
    struct GeistElement
    {
        // Held by reference, so the wrapped tree has to outlive this object; the callers wrap
        // trees that stay alive for the whole call or loop pass.
        const juce::ValueTree& tree;

        juce::String text (const juce::Identifier& key) const   { return tree.getProperty (key).toString(); }

        double number (const char* key, double fallback) const
        {
            if (! tree.hasProperty (key))
                return fallback;

            // Text without a number reads as 0; a number beyond any range as the fallback.
            const double value = text (key).getDoubleValue();
            return std::isfinite (value) ? value : fallback;
        }

        juce::int64 integer (const char* key, juce::int64 fallback) const
        {
            return tree.hasProperty (key) ? KitImportReader::leadingInteger (text (key)) : fallback;
        }

        // A non-zero leading integer, or "true" / "yes" in any letter case.
        bool flag (const char* key) const
        {
            if (! tree.hasProperty (key))
                return false;

            const auto value = text (key).trim();
            return KitImportReader::leadingInteger (value) != 0 || value.equalsIgnoreCase ("true")
                || value.equalsIgnoreCase ("yes");
        }
    };

    // 0..1 onto -12..+12 semitones in whole steps, halves to the even neighbour.
    double normalisedToSemitones (double value)
    {
        // 0.5 gives 0 and 0.75 gives 6; 0.6875 gives 4.5, which rounds to 4 in the default
        // rounding mode. The limits of 24 leave room for input outside 0..1: 1.25 gives 18.
        return std::nearbyint (KitImportReader::limit (-24.0, 24.0, 24.0 * value - 12.0, 0.0));
    }

    // Looks at direct children only and returns the first match. An invalid tree means there is
    // none, so callers test isValid before using the result.
    juce::ValueTree childNamed (const juce::ValueTree& parent, const juce::String& name)
    {
        for (const auto& child : parent)
            if (child.getProperty (nameKey).toString() == name)
                return child;

        return {};
    }

    void writePad (juce::ValueTree& pad, const GeistElement& source)
    {
        using R = KitImportReader;
        const auto nameChild = childNamed (source.tree, "PadName");
        // A child named "PadName" wins over the pad's own name attribute, even when its string is
        // empty. importKit may still replace this name afterwards.
        pad.setProperty (StateIds::PadName, nameChild.isValid() ? nameChild.getProperty (stringKey).toString()
                                                                : source.text (nameKey), nullptr);

        pad.setProperty ("Mute", source.flag ("Mute"), nullptr);
        pad.setProperty ("Solo", source.flag ("Solo"), nullptr);
        pad.setProperty ("VelToAmp", R::limit (0.0, 1.0, source.number ("V2A", 1.0), 1.0), nullptr);
        pad.setProperty ("Volume", R::limit (-100.0, 12.0, R::gainToDecibels (source.number ("Gain", 1.0)), 0.0), nullptr);
        // Geist's centre is 0.5 and ours is 0, so 0.25 becomes -0.5, halfway to the lower end.
        pad.setProperty ("Pan", R::limit (-1.0, 1.0, 2.0 * source.number ("Pan", 0.5) - 1.0, 0.0), nullptr);
        pad.setProperty ("Pitch", (int) normalisedToSemitones (source.number ("Pitch", 0.5)), nullptr);

        const auto padMode = source.tree.getProperty ("PadMode", "All").toString();
        // Mode 4 stands for "All", for a missing attribute and for unknown text. "Velocity split"
        // keeps it too and differs only by the VelPlusMode property.
        int mode = 4;

        if (padMode == "Velocity split")
            pad.setProperty ("VelPlusMode", true, nullptr);
        else if (padMode == "Round robin" || padMode == "Round robin reset")
            mode = 1;
        else if (padMode == "Random")
            mode = 2;

        pad.setProperty (StateIds::LayerMode, mode, nullptr);
    }

    // Start and end points in samples, read against the sample's own header.
    void writeMarkers (juce::ValueTree& layer, const GeistElement& markers, juce::AudioFormatManager& formats,
                       const juce::File& kitFolder)
    {
        // Depends on makeLayer having stored the sample reference already. A layer without one
        // resolves to no file.
        const auto sample = ImportedSamplePath::resolve (layer.getProperty (StateIds::SampleFileAbsolute).toString(), kitFolder);
        auto reader = KitImportReader::openSample (formats, sample);

        if (reader == nullptr)
            return;

        // Rate and length are copied out first, because the reader is released straight
        // afterwards; only these two numbers are needed from the sample.
        const double rate = reader->sampleRate;
        const double length = (double) reader->lengthInSamples / rate;
        reader.reset();

        // Samples become seconds: at 44100 Hz a StartSample of 22050 gives 0.5. The result is kept
        // between 0 and the sample's length.
        const double start = KitImportReader::limit (0.0, length, (double) markers.integer ("StartSample", 0) / rate, 0.0);
        const auto endSample = juce::jmin (markers.integer ("SampleLength", 0), markers.integer ("EndSample", 0));
        // The smaller of the two stored ends counts, and the start is the lower limit, so the end
        // marker cannot come before the start marker.
        const double end = KitImportReader::limit (start, length, (double) endSample / rate, start);

        layer.setProperty (StateIds::SampleStartMarker, start, nullptr);
        layer.setProperty (StateIds::SampleEndMarker, end, nullptr);
    }

    juce::ValueTree makeLayer (const GeistElement& source, const juce::File& kitFile, juce::AudioFormatManager& formats)
    {
        using R = KitImportReader;
        const auto kitFolder = kitFile.getParentDirectory();
        juce::ValueTree layer (StateIds::Layer);

        const auto audioFileName = source.text ("AudioFileName");

        // The tag is looked for anywhere in the text and in any letter case. Text without it is
        // taken as an ordinary absolute or relative path.
        if (audioFileName.containsIgnoreCase (relativeTag))
        {
            const auto file = GeistKitImport::resolveAudioFileName (audioFileName, kitFile);

            // When the path names no file, neither sample key is written and the layer keeps only
            // its other values.
            if (file != juce::File())
                ImportedSamplePath::writeResolvedFile (layer, file, kitFolder);
        }
        else
        {
            ImportedSamplePath::writeSampleReference (layer, audioFileName, kitFolder);
        }

        layer.setProperty ("Mute", source.flag ("Mute"), nullptr);
        layer.setProperty ("Solo", source.flag ("Solo"), nullptr);
        layer.setProperty ("IsReverse", source.flag ("IsReversed"), nullptr);
        layer.setProperty ("Volume", R::limit (-100.0, 12.0, R::gainToDecibels (source.number ("LayerGain", 1.0)), 0.0), nullptr);
        layer.setProperty ("Pan", R::limit (-1.0, 1.0, 2.0 * source.number ("LayerPan", 0.5) - 1.0, 0.0), nullptr);

        // Coarse tuning is rounded to whole semitones, but fine tuning keeps its fraction of up to
        // one semitone either way. Coarse 0.75 and fine 0.75 give 6 + 0.5 = 6.5. The sum is
        // limited to 12 either way, which also cuts back a coarse value beyond that.
        const double coarse = normalisedToSemitones (source.number ("CoarseTune", 0.5));
        const double fine = (200.0 * source.number ("FineTune", 0.5) - 100.0) / 100.0;
        layer.setProperty ("Pitch", R::limit (-12.0, 12.0, coarse + fine, 0.0), nullptr);
        // Only a negative PhasePosition inverts; a missing one reads as 1 and leaves the phase as
        // it is.
        layer.setProperty ("IsPhaseInvert", source.integer ("PhasePosition", 1) < 0, nullptr);

        const auto markers = childNamed (source.tree, "StartEndMarkers");

        if (markers.isValid())
            writeMarkers (layer, { markers }, formats, kitFolder);

        for (const auto& child : source.tree)
        {
            if (! child.hasType (velocitySplitType))
                continue;

            // The limits are stored as 0..127 and scaled to 0..1, so a LowTurn of 64 gives about
            // 0.504. A missing limit leaves its end of the range fully open. With several splits
            // in one layer the last one stands.
            const GeistElement split { child };
            layer.setProperty ("VelocityMin", R::limit (0.0, 1.0, (double) split.integer ("LowTurn", 0) / 127.0, 0.0), nullptr);
            layer.setProperty ("VelocityMax", R::limit (0.0, 1.0, (double) split.integer ("HighTurn", 127) / 127.0, 1.0), nullptr);
        }

        return layer;
    }
}

juce::File GeistKitImport::resolveAudioFileName (const juce::String& audioFileName, const juce::File& kitFile)
{
    // Keeps what follows the tag and turns the separators: "[RELATIVE]..\Kick.wav" becomes
    // "../Kick.wav".
    const auto path = ImportedSamplePath::normaliseSeparators (
        audioFileName.fromFirstOccurrenceOf (relativeTag, false, true));

    // Empty and absolute paths skip the two look-ups below. resolve gives no file for empty text
    // or another platform's absolute path, and a native absolute path as it is.
    if (path.isEmpty() || ImportedSamplePath::isNativeAbsolute (path) || ImportedSamplePath::isForeignAbsolute (path))
        return ImportedSamplePath::resolve (path, kitFile.getParentDirectory());

    // Geist stores these paths from the kit file itself, so "../x" lies beside the kit; some
    // kits were written with the path from the kit's folder. Whichever exists wins; when
    // neither does, the Geist reading stands and the search finds the sample by name.
    const auto fromKitFile = kitFile.getChildFile (path);
    // For /kits/A.geistkit, "../Kick.wav" gives /kits/Kick.wav from the kit file but /Kick.wav
    // from the folder. A plain "Kick.wav" gives /kits/Kick.wav only from the folder.
    const auto fromKitFolder = kitFile.getParentDirectory().getChildFile (path);

    if (KitImportReader::isRegularFile (fromKitFile))   return fromKitFile;
    if (KitImportReader::isRegularFile (fromKitFolder)) return fromKitFolder;

    // Only a path that climbs out of the kit file can lie anywhere in the Geist reading.
    return path.startsWith ("../") ? fromKitFile : fromKitFolder;
}

juce::ValueTree GeistKitImport::importKit (const juce::File& kitFile, juce::AudioFormatManager& formats)
{
    // A null root and an invalid tree both end the import with an invalid tree, so the caller can
    // tell failure from a kit of empty pads.
    auto root = KitImportReader::parseXmlDocument (kitFile);

    if (root == nullptr)
        return {};

    const auto document = juce::ValueTree::fromXml (*root);

    if (! document.isValid())
        return {};

    juce::ValueTree pads (StateIds::Pads);

    for (int p = 0; p < numPads; ++p)
    {
        // Slots past the document's last child get an empty element, so the same code fills them
        // with defaults: a document of 16 children gives 48 default pads. Children after the 64th
        // are not read.
        const auto padElement = p < document.getNumChildren() ? document.getChild (p) : juce::ValueTree ("Pad");
        juce::ValueTree pad (StateIds::Pad);
        // Has to run before the children are walked, since a name found there must overwrite the
        // one set here.
        writePad (pad, { padElement });

        for (const auto& child : padElement)
        {
            if (child.hasType (StateIds::Layer))
            {
                // A pad plays at most 16 layers; the rest would only cost sample look-ups.
                if (pad.getNumChildren() >= maxLayersPerPad)
                    continue;

                // Set only once a layer is kept, so a pad without layers carries no LayerIndex
                // from here.
                pad.setProperty (StateIds::LayerIndex, 0, nullptr);
                pad.appendChild (makeLayer ({ child }, kitFile, formats), nullptr);
            }
            else if (child.hasType (fixedStringType) && child.hasProperty (StateIds::PadName)
                     && child.getProperty (stringKey).toString().isNotEmpty())
            {
                // A non-empty name of this kind replaces the one from writePad and marks the pad
                // as custom-named. If there are several, the last one stands.
                pad.setProperty (StateIds::PadName, child.getProperty (stringKey).toString(), nullptr);
                pad.setProperty (StateIds::IsCustomName, true, nullptr);
            }
        }

        pads.appendChild (pad, nullptr);
    }

    juce::ValueTree kit (KitImporter::convertedKitType);
    kit.appendChild (pads, nullptr);
    return kit;
}
