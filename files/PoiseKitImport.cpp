/*
 * Converts a Poise drum kit, an XML file, into the instrument's own kit tree. The root's children
 * become pads and their children become layers, in file order and up to fixed limits. Pad and
 * layer values are read from attribute text, rescaled and limited to the ranges used here. Each
 * layer's sample is also looked up and opened, because its loop and envelope points can only be
 * turned into seconds once the rate and length are known. A file that is not such a kit gives an
 * invalid tree.
 */
#include "PoiseKitImport.h"

#include "ImportedSamplePath.h"
#include "KitImportReader.h"
#include "KitImporter.h"

#include "../core/StateIds.h"

#include <cmath>

namespace
{
    // Every Poise value is attribute text.
    struct PoiseElement
    {
        // Only a reference, so the tree must outlive this wrapper; the callers pass one that lives
        // through the whole call.
        const juce::ValueTree& tree;

        juce::String text (const char* key, const juce::String& fallback = {}) const
        {
            return tree.getProperty (key, fallback).toString();
        }

        // True only for the exact text "True".
        bool flag (const char* key) const               { return text (key) == "True"; }

        double number (const char* key, double fallback) const
        {
            // The fallback covers a missing attribute. One that is present but empty reads as 0,
            // even where the fallback is 1.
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
    };

    // An index read from the file that must lie in a range; anything else means "none".
    int indexOrNone (juce::int64 value, int low, int high, int none)
    {
        // The test runs on the 64-bit value, so a huge number is rejected before the cast could
        // wrap it into the range.
        return value >= low && value <= high ? (int) value : none;
    }

    void writePad (juce::ValueTree& pad, const PoiseElement& source)
    {
        using R = KitImportReader;

        pad.setProperty (StateIds::PadName, source.text ("PadName"), nullptr);
        pad.setProperty (StateIds::IsCustomName, source.flag ("CustomName"), nullptr);
        pad.setProperty (StateIds::VoiceMode, source.text ("VoiceMode") == "Poly" ? 1 : 0, nullptr);
        pad.setProperty (StateIds::PlayMode, source.text ("PlayMode") == "NoteOn" ? 1 : 0, nullptr);
        pad.setProperty (StateIds::LayerIndex, indexOrNone (source.integer ("LayerIndex", 0), -1, 15, 0), nullptr);
        pad.setProperty (StateIds::Cut, indexOrNone (source.integer ("Cut", 0), 0, 16, 0), nullptr);
        pad.setProperty (StateIds::CutBy, indexOrNone (source.integer ("CutBy", 0), 0, 16, 0), nullptr);

        // Poise links count pads from 0 (-1 none); "Trigger" counts from 1 (0 none).
        const auto link = source.integer ("PadLink", -1);
        // Link 0 becomes trigger 1 and link 63 becomes 64; -1, 64 and anything else outside the
        // pads become 0.
        pad.setProperty (StateIds::Trigger, link >= 0 && link < 64 ? (int) link + 1 : 0, nullptr);

        pad.setProperty ("Mute", source.flag ("IsMute"), nullptr);
        pad.setProperty ("Solo", source.flag ("IsSolo"), nullptr);

        // Poise output n is host output n; today that is n + 5 (1 to 4 are the buses).
        const auto output = source.integer ("CurOutput", 0);
        // Output 1 becomes 6 and output 15 becomes 20; 0 and values above 15 give 0.
        pad.setProperty (StateIds::Output, output >= 1 && output <= 15 ? (int) output + 5 : 0, nullptr);

        // The file holds a linear gain, so 1.0 becomes 0 dB.
        pad.setProperty ("Volume", R::limit (-100.0, 12.0, R::gainToDecibels (source.number ("Volume", 1.0)), 0.0), nullptr);
        // Balance runs from 0 to 1 with 0.5 in the middle: 0.75 becomes 2 * 0.75 - 1 = 0.5,
        // halfway to one side.
        pad.setProperty ("Pan", R::limit (-1.0, 1.0, 2.0 * source.number ("Balance", 0.5) - 1.0, 0.0), nullptr);
        pad.setProperty ("Pitch", R::limit (-24.0, 24.0, source.number ("Pitch", 0.0), 0.0), nullptr);

        // A missing attribute counts as LayerTight and gives mode 4, while an unknown name keeps
        // mode 0. Velocity shares mode 4 and is told apart by VelPlusMode.
        const auto layerMode = source.text ("LayerMode", "LayerTight");
        int mode = 0;

        if (layerMode == "Velocity")
        {
            mode = 4;
            pad.setProperty ("VelPlusMode", true, nullptr);
        }
        else if (layerMode == "RoundRobin")                              mode = 1;
        else if (layerMode == "Random")                                  mode = 2;
        else if (layerMode == "LayerTight" || layerMode == "LayerLoose") mode = 4;

        pad.setProperty (StateIds::LayerMode, mode, nullptr);
        pad.setProperty ("VelToAmp", R::limit (0.0, 1.0, source.number ("VelToAmp", 0.0), 0.0), nullptr);

        const auto velocity = (float) source.number ("HumaniseVelocityAmount", 0.0);
        const auto pitch = (float) source.number ("HumanisePitchAmount", 0.0);
        const auto time = (float) source.number ("HumaniseTimeAmount", 0.0);

        // The properties are written only when at least one amount is above its threshold, and
        // then all three are set together. Full amounts of 1.0 give 0.4 for velocity, 2.0 for
        // pitch and 0.05 for time.
        if (velocity > 0.0001f || pitch > 0.0001f || time > 0.000001f)
        {
            pad.setProperty ("HumanizeIsOn", true, nullptr);
            pad.setProperty ("HumanizeVelocity", R::limit (0.0, 0.5, 0.4 * velocity, 0.0), nullptr);
            pad.setProperty ("HumanizePitch", R::limit (0.0, 2.0, 2.0 * pitch, 0.0), nullptr);
            pad.setProperty ("HumanizeTime", R::limit (0.0, 0.05, 0.05 * time, 0.0), nullptr);
        }

        // A Poise pad has one effect with two parameters, whose meaning depends on the effect's
        // name. A name not matched below writes no effect properties.
        const auto effect = source.text ("FxType", "None");
        const auto a = (float) source.number ("FxParOne", 0.0);
        const auto b = (float) source.number ("FxParTwo", 0.0);

        if (effect == "Distortion")
        {
            pad.setProperty ("DistortionIsOn", 1.0, nullptr);
            pad.setProperty ("WaveShaperDrive", R::limit (0.0, 1.0, a, 0.0), nullptr);
            // Maps 0 to 1 bit and 1 to 16 bits; 0.5 gives 8.5.
            pad.setProperty ("BitCrusherBits", R::limit (1.0, 16.0, 1.0f + 15.0f * b, 16.0), nullptr);
        }
        else if (effect == "Lp" || effect == "Hp")
        {
            pad.setProperty ("FilterIsOn", 1.0, nullptr);
            // The sweep is linear in hertz, so 0.5 lands on 20 + 9990 = 10010 Hz.
            pad.setProperty ("FilterCut", R::limit (20.0, 20000.0, 20.0f + 19980.0f * a, 1000.0), nullptr);
            pad.setProperty ("FilterRes", R::limit (0.0, 1.0, b, 0.0), nullptr);
        }
        else if (effect == "RingMod")
        {
            // Ring modulation is switched on through the same property as distortion; only the
            // frequency and depth differ.
            pad.setProperty ("DistortionIsOn", 1.0, nullptr);
            pad.setProperty ("RingFreq", R::limit (20.0, 16000.0, 20.0f + 15980.0f * a, 1000.0), nullptr);
            pad.setProperty ("RingDepth", R::limit (0.0, 1.0, b, 0.0), nullptr);
        }
    }

    // The sample a layer names: "SampleFile" beside the kit first, then "SampleFileAbsolute".
    juce::File findSample (const PoiseElement& source, const juce::File& kitFolder)
    {
        for (auto* key : { "SampleFile", "SampleFileAbsolute" })
        {
            auto file = ImportedSamplePath::resolve (source.text (key), kitFolder);

            // A path that does not lead to a regular file moves the search on to the next key;
            // when both fail, the result is an empty File.
            if (KitImportReader::isRegularFile (file))
                return file;
        }

        return {};
    }

    // Markers and envelope from the Poise loop points and amplitude envelope, which are given in
    // samples and in fractions of the sample's length.
    void writeMarkers (juce::ValueTree& layer, const PoiseElement& source, juce::AudioFormatManager& formats,
                       const juce::File& kitFolder)
    {
        // Opened only to learn the rate and length. Without a readable sample the layer is kept,
        // but it gets no markers.
        auto reader = KitImportReader::openSample (formats, findSample (source, kitFolder));

        if (reader == nullptr)
            return;

        const double rate = reader->sampleRate;
        const auto lengthInSamples = (double) reader->lengthInSamples;
        const double length = lengthInSamples / rate;
        reader.reset();

        // Loop points are sample positions: 22050 at 44100 Hz becomes 0.5 seconds. The start is
        // the lower bound for the end, so the loop cannot run backwards.
        const double start = KitImportReader::limit (0.0, length, source.number ("LoopStart", 0.0) / rate, 0.0);
        const double end = KitImportReader::limit (start, length, source.number ("LoopEnd", lengthInSamples) / rate, length);
        const bool envelopeOn = source.flag ("AmpEnvIsOn");

        // Attack and decay are fractions of the whole sample, not of the loop. With a length of 2
        // s, a loop from 0.5 to 2.0 and both at 0.25, the attack ends at 1.0 and the decay starts
        // at 1.5. With the envelope off they sit on the loop's ends.
        const double attack = envelopeOn ? start + source.number ("AmpAttack", 0.0) * length : start;
        const double attackMarker = attack > end ? end : juce::jmax (start, attack);
        const double decay = envelopeOn ? end - source.number ("AmpDecay", 0.0) * length : end;
        // Keeps the order start, attack, decay, end. If the attack ends at 1.8 and the decay would
        // start at 1.5, the decay moves up to 1.8.
        const double decayMarker = decay > end ? end : juce::jmax (attackMarker, decay);

        layer.setProperty (StateIds::SampleStartMarker, start, nullptr);
        layer.setProperty (StateIds::SampleEndMarker, end, nullptr);
        layer.setProperty (StateIds::SampleAttackMarker, attackMarker, nullptr);
        layer.setProperty (StateIds::SampleDecayMarker, decayMarker, nullptr);
        // Comes after the four markers are stored, since the conversion takes them from the layer.
        KitImporter::convertLayerMarkersToEnvelope (layer);
    }

    juce::ValueTree makeLayer (const PoiseElement& source, juce::AudioFormatManager& formats, const juce::File& kitFolder)
    {
        using R = KitImportReader;
        juce::ValueTree layer (StateIds::Layer);

        layer.setProperty (StateIds::SampleFile, source.text ("SampleFile"), nullptr);
        layer.setProperty (StateIds::SampleFileAbsolute, source.text ("SampleFileAbsolute"), nullptr);
        // Works on the two references just stored, so they must be set first. The marker code
        // below resolves the sample from the original attribute text instead.
        ImportedSamplePath::normaliseLayerReferences (layer, kitFolder);

        layer.setProperty ("IsReverse", source.flag ("SampleReverse"), nullptr);
        layer.setProperty (StateIds::NormalizeType, source.flag ("Normalise") ? 1 : 0, nullptr);

        // Limited while still a double, because converting a value beyond float's range is
        // undefined; 1.0e30 still fits a float.
        const auto gain = (float) juce::jlimit (-1.0e30, 1.0e30, source.number ("Volume", 1.0));
        // A gain of 0.5 becomes about -6 dB, and 0 or less becomes the floor of -100 dB.
        layer.setProperty ("Volume", R::limit (-100.0, 12.0, juce::Decibels::gainToDecibels (gain, -100.0f), 0.0), nullptr);
        layer.setProperty ("Pan", R::limit (-1.0, 1.0, 2.0 * source.number ("Balance", 0.5) - 1.0, 0.0), nullptr);
        layer.setProperty ("Pitch", R::limit (-12.0, 12.0, source.number ("Pitch", 0.0), 0.0), nullptr);
        layer.setProperty ("IsPhaseInvert", source.flag ("PhaseFlip"), nullptr);
        layer.setProperty ("VelocityMin", R::limit (0.0, 1.0, source.number ("VelocityMin", 0.0), 0.0), nullptr);
        layer.setProperty ("VelocityMax", R::limit (0.0, 1.0, source.number ("VelocityMax", 0.0), 0.0), nullptr);
        // Halves the file's value, so a full offset of 1.0 becomes 0.5, the upper limit here.
        layer.setProperty ("SampleOffset", R::limit (0.0, 0.5, 0.5 * source.number ("SampleOffset", 0.0), 0.0), nullptr);

        writeMarkers (layer, source, formats, kitFolder);
        return layer;
    }
}

juce::ValueTree PoiseKitImport::importKit (const juce::File& kitFile, juce::AudioFormatManager& formats)
{
    auto root = KitImportReader::parseXmlDocument (kitFile);

    // The root's FileType must match exactly; otherwise the caller gets an invalid tree, as it
    // does for a file that does not parse.
    if (root == nullptr || root->getStringAttribute ("FileType") != "Poise Drum Kit")
        return {};

    const auto document = juce::ValueTree::fromXml (*root);

    if (! document.isValid())
        return {};

    const auto kitFolder = kitFile.getParentDirectory();
    juce::ValueTree pads (StateIds::Pads);

    // Children are taken by position without checking their element names, and those past maxPads
    // are ignored.
    for (int p = 0; p < juce::jmin (document.getNumChildren(), maxPads); ++p)
    {
        const auto padElement = document.getChild (p);
        juce::ValueTree pad (StateIds::Pad);
        writePad (pad, { padElement });

        // A pad without children is still added, with no layers, so later pads keep their
        // positions.
        for (int l = 0; l < juce::jmin (padElement.getNumChildren(), maxLayersPerPad); ++l)
        {
            const auto layerElement = padElement.getChild (l);
            pad.appendChild (makeLayer ({ layerElement }, formats, kitFolder), nullptr);
        }

        pads.appendChild (pad, nullptr);
    }

    // A valid kit without pads still returns a valid tree holding an empty pad list, which sets it
    // apart from a refused file.
    juce::ValueTree kit (KitImporter::convertedKitType);
    kit.appendChild (pads, nullptr);
    return kit;
}
