/*
 * Turns the XML kits and beats of the first edition into trees with today's keys. A document is
 * accepted by its root tag, "FileType" and version, copied into a ValueTree, and its pads are then
 * rewritten one by one. importKit has its own conversion, in which version-3 pads are first raised
 * to version-4 values; importKitFile and importBeat share convertFirstGenerationKitXml. importKit
 * and importBeat also swap a "Unique" child for sends and a master bus, while importKitFile leaves
 * it in the tree. An invalid tree tells the caller that the file was refused.
 */
#include "LegacyKitImport.h"

#include "ImportedSamplePath.h"
#include "KitImportReader.h"
#include "KitImporter.h"

#include "../core/StateIds.h"

namespace
{
    const juce::Identifier rimbaltoTag { "Rimbalto" };
    const juce::Identifier rimbaltoBeatTag { "RimbaltoBeat" };
    const juce::Identifier fileTypeKey { "FileType" };
    const juce::Identifier versionKey { "version" };

    double getDouble (const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
    {
        return KitImporter::getPropertyAsDouble (tree, key, fallback);
    }

    // Moves a value to a new key, with the old key's fallback when it is absent.
    void renameKey (juce::ValueTree& tree, const juce::Identifier& oldKey, const juce::Identifier& newKey, double fallback)
    {
        // The value is read before the removal, since afterwards only the fallback would be left.
        // An absent old key still produces the new key, so the pad ends up with an explicit value.
        const double value = getDouble (tree, oldKey, fallback);
        tree.removeProperty (oldKey, nullptr);
        tree.setProperty (newKey, value, nullptr);
    }

    // Rewrites a linear gain as decibels under the same key. A missing key counts as a gain of
    // 1.0. A second call would take the decibels for a gain, so it may run only once per value.
    void toDecibels (juce::ValueTree& tree, const juce::Identifier& key)
    {
        tree.setProperty (key, KitImportReader::gainToDecibels (getDouble (tree, key, 1.0)), nullptr);
    }

    // The document's root when it is a first-generation "DrumKit" of an accepted version.
    std::unique_ptr<juce::XmlElement> parseDocument (const juce::File& file, const juce::Identifier& tag, int& version)
    {
        auto root = KitImportReader::parseXmlDocument (file, tag.toString());

        if (root == nullptr || root->getStringAttribute (fileTypeKey) != "DrumKit")
            return nullptr;

        // The clamp comes before the narrowing cast: a number such as 4294967300 would otherwise
        // wrap to 4 and pass as an accepted version. A missing attribute reads as "0", which
        // importKit refuses.
        version = (int) juce::jlimit ((juce::int64) -1, (juce::int64) 1000,
                                      KitImportReader::leadingInteger (root->getStringAttribute (versionKey, "0")));
        return root;
    }

    // Calls the function for each of the first 64 children of "Pads" that are pads.
    template <typename Function>
    void forEachPad (juce::ValueTree& kit, Function&& function)
    {
        // A kit without "Pads" gives an invalid tree, which has no children, so the function is
        // then not called at all.
        auto pads = kit.getChildWithName (StateIds::Pads);
        const int count = juce::jmin (pads.getNumChildren(), LegacyKitImport::maxPads);

        for (int i = 0; i < count; ++i)
        {
            // ValueTree is a handle to shared data, so what the function does to this local
            // variable changes the kit itself.
            auto pad = pads.getChild (i);

            if (pad.hasType (StateIds::Pad))
                function (pad);
        }
    }

    // Calls the function for each of the pad's first 16 children that are layers.
    template <typename Function>
    void forEachLayer (juce::ValueTree& pad, Function&& function)
    {
        const int count = juce::jmin (pad.getNumChildren(), LegacyKitImport::maxLayersPerPad);

        for (int i = 0; i < count; ++i)
        {
            auto layer = pad.getChild (i);

            if (layer.hasType (StateIds::Layer))
                function (layer);
        }
    }

    // Goes through every layer of the pad, without the child limit of forEachLayer, and resolves
    // the references against the folder that holds the kit file.
    void normaliseSampleReferences (juce::ValueTree& pad, const juce::File& kitFile)
    {
        for (auto layer : pad)
            if (layer.hasType (StateIds::Layer))
                ImportedSamplePath::normaliseLayerReferences (layer, kitFile.getParentDirectory());
    }

    // Several old names are reused for new values here, so the order of the steps matters. The pad
    // must already hold version-4 values, which is why a version-3 pad passes through
    // upgradeVersion3Pad first.
    void convertVersion4Pad (juce::ValueTree& pad)
    {
        KitImporter::convertPadOutput (pad);
        // "Volume" changes its meaning: its old value has to reach "LayersSumGain" before
        // "PadOutVolume" takes over the name, or both would hold the output volume. With "Volume"
        // -6 and "PadOutVolume" -3, the pad ends with "LayersSumGain" -6 and "Volume" -3.
        pad.setProperty ("LayersSumGain", getDouble (pad, "Volume", 0.0), nullptr);
        renameKey (pad, "PadOutVolume", "Volume", 0.0);
        pad.setProperty (StateIds::WaveShaperType, 1, nullptr);
        renameKey (pad, "DistortionShape", "WaveShaperDrive", 0.0);
        renameKey (pad, "DistortionBits", "BitCrusherBits", 0.0);
        renameKey (pad, "DistortionRate", "BitCrusherRate", 0.0);
        renameKey (pad, "CompEnabled", "CompIsOn", 0.0);

        // The old flag becomes a type number: 1 gives 2, and any other value or a missing key
        // gives 0.
        const int clip = KitImportReader::getInteger (pad, "TransientClip", 0);
        pad.removeProperty ("TransientClip", nullptr);
        pad.setProperty (StateIds::TransientCliperType, clip == 1 ? 2 : 0, nullptr);

        // The first edition had one pitch envelope per pad; today every layer has its own.
        static const juce::Identifier pitchKeys[] { "PitchEnvIsOn", "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" };
        double pitchValues[5] {};

        for (int i = 0; i < 5; ++i)
        {
            // The five values leave the pad before the layers are visited, so the lambda below can
            // write the same set into each of them. A missing key counts as 0.0.
            pitchValues[i] = getDouble (pad, pitchKeys[i], 0.0);
            pad.removeProperty (pitchKeys[i], nullptr);
        }

        forEachLayer (pad, [&] (juce::ValueTree& layer)
        {
            layer.removeProperty ("PitchEnvToLayer", nullptr);

            for (int i = 0; i < 5; ++i)
                layer.setProperty (pitchKeys[i], pitchValues[i], nullptr);

            KitImporter::convertLayerMarkersToEnvelope (layer);
        });
    }

    // Reads the kit-wide settings without changing them and writes 0.0 for each one that is
    // absent. importKit asks for the output section (volume, pan and clipper); importBeat does
    // not, so its bus holds compressor settings only.
    juce::ValueTree createMasterBus (const juce::ValueTree& unique, bool withOutputSection)
    {
        juce::ValueTree bus (StateIds::Bus);

        auto copy = [&] (const juce::Identifier& busKey, const juce::Identifier& uniqueKey)
        {
            bus.setProperty (busKey, getDouble (unique, uniqueKey, 0.0), nullptr);
        };

        if (withOutputSection)
        {
            copy ("Volume", "MasterOutputVolume");
            copy ("Pan", "MasterOutputPan");
        }

        copy ("CompIsOn", "MasterCompressorIsOn");
        copy ("CompThreshold", "MasterCompThreshold");
        copy ("CompRatio", "MasterCompRatio");
        copy ("CompAttack", "MasterCompAttack");
        copy ("CompRelease", "MasterCompRelease");
        copy ("CompMakeup", "MasterCompMakeup");

        if (withOutputSection)
        {
            const double clipperOn = getDouble (unique, "MasterClipperIsOn", 0.0);
            copy ("TransientIsOn", "MasterClipperIsOn");
            copy ("TransientGain", "MasterClipperGain");

            // The on switch and the type are merged into one number: switched off gives 0, type 0
            // switched on gives 1 and type 1 gives 2. An old type of 5 is limited to 1 first and
            // so gives 2 as well.
            const int clipperType = juce::jlimit (0, 1, KitImportReader::getInteger (unique, "MasterClipperType", 0));
            bus.setProperty (StateIds::TransientCliperType, clipperOn == 0.0 ? 0.0 : (double) clipperType + 1.0, nullptr);
        }

        return bus;
    }

    void replaceUniqueWith (juce::ValueTree& kit, const juce::ValueTree& unique, juce::ValueTree sends, juce::ValueTree bus)
    {
        juce::ValueTree buses (StateIds::Buses);
        buses.appendChild (bus, nullptr);

        // The caller's handle shares ownership of the settings, so they stay readable after they
        // have left the kit.
        kit.removeChild (unique, nullptr);
        kit.appendChild (sends, nullptr);
        kit.appendChild (buses, nullptr);
    }
}

juce::ValueTree LegacyKitImport::importKit (const juce::File& file)
{
    int version = 0;
    auto root = parseDocument (file, rimbaltoTag, version);

    if (root == nullptr || (version != 3 && version != 4))
        return {};

    // The tree is a copy of the XML, so the conversion never touches the file on disk.
    auto kit = juce::ValueTree::fromXml (*root);

    if (! kit.isValid())
        return {};

    forEachPad (kit, [&] (juce::ValueTree& pad)
    {
        // This has to come before convertVersion4Pad, which removes "DistortionRate" and
        // "DistortionShape" and gives "Volume" another meaning. Scaled afterwards, the old keys
        // would be rebuilt from their fallbacks.
        if (version == 3)
            upgradeVersion3Pad (pad);

        convertVersion4Pad (pad);
        normaliseSampleReferences (pad, file);
    });

    auto unique = kit.getChildWithName (StateIds::Unique);

    if (unique.isValid())
    {
        juce::ValueTree sends (StateIds::Sends);
        const int send1Type = KitImportReader::getInteger (unique, "Send1Type", 0);
        const int send2Type = KitImportReader::getInteger (unique, "Send2Type", 0);

        // First-edition send outputs: 0 the master, n the host output n.
        auto output = [&unique] (const char* key) { return juce::jlimit (0, 15, KitImportReader::getInteger (unique, key, 0)); };

        // Old type 1 becomes 2 for either send; any other type becomes 0 for the first send and 1
        // for the second.
        sends.appendChild (KitImporter::createSendTree (unique, getDouble (unique, "Send1IsOn", 0.0),
                                                        send1Type == 1 ? 2 : 0, output ("Send1Output")), nullptr);
        sends.appendChild (KitImporter::createSendTree (unique, getDouble (unique, "Send2IsOn", 0.0),
                                                        send2Type == 1 ? 2 : 1, output ("Send3Output")), nullptr);

        replaceUniqueWith (kit, unique, sends, createMasterBus (unique, true));
    }

    return kit;
}

juce::ValueTree LegacyKitImport::importKitFile (const juce::File& file)
{
    // The parsed document is a temporary that lives until the end of this statement, long enough
    // for the conversion to copy it into a tree. A null document is passed on and refused there.
    return convertFirstGenerationKitXml (KitImportReader::parseXmlDocument (file, rimbaltoTag.toString()).get(), file);
}

juce::ValueTree LegacyKitImport::importBeat (const juce::File& file)
{
    auto kit = convertFirstGenerationKitXml (KitImportReader::parseXmlDocument (file, rimbaltoBeatTag.toString()).get(), file);

    if (! kit.isValid())
        return {};

    auto unique = kit.getChildWithName (StateIds::Unique);

    if (unique.isValid())
    {
        juce::ValueTree sends (StateIds::Sends);
        // No type or output is read for a beat: the two sends get the fixed types 0 and 1, and
        // both get output 0.
        sends.appendChild (KitImporter::createSendTree (unique, getDouble (unique, "Send1IsOn", 0.0), 0, 0), nullptr);
        sends.appendChild (KitImporter::createSendTree (unique, getDouble (unique, "Send2IsOn", 0.0), 1, 0), nullptr);
        replaceUniqueWith (kit, unique, sends, createMasterBus (unique, false));
    }

    return kit;
}

// Accepts null, so callers can pass the reader's result unchecked. Unlike importKit, it leaves the
// volume, compressor and pitch envelope keys of a pad as they stand.
juce::ValueTree LegacyKitImport::convertFirstGenerationKitXml (const juce::XmlElement* root, const juce::File& kitFile)
{
    if (root == nullptr || root->getStringAttribute (fileTypeKey) != "DrumKit"
        || KitImportReader::leadingInteger (root->getStringAttribute (versionKey, "0")) != 4)
        return {};

    auto kit = juce::ValueTree::fromXml (*root);

    if (! kit.isValid())
        return {};

    forEachPad (kit, [&] (juce::ValueTree& pad)
    {
        KitImporter::convertPadOutput (pad);

        // The fallbacks, 16 bits and rate 1.0, are the values that leave the distortion switch
        // alone. A pad with 12 bits at rate 1.0 gets it switched on; a switch that is already on
        // is never cleared.
        const double bits = getDouble (pad, "DistortionBits", 16.0);
        const double rate = getDouble (pad, "DistortionRate", 1.0);

        if (bits < 16.0 || rate < 1.0)
            pad.setProperty ("DistortionIsOn", true, nullptr);

        pad.removeProperty ("DistortionBits", nullptr);
        pad.setProperty ("BitCrusherBits", bits, nullptr);
        pad.removeProperty ("DistortionRate", nullptr);
        pad.setProperty ("BitCrusherRate", rate, nullptr);

        forEachLayer (pad, [] (juce::ValueTree& layer) { KitImporter::convertLayerMarkersToEnvelope (layer); });
        normaliseSampleReferences (pad, kitFile);
    });

    return kit;
}

// Each call scales the values again, so it may run only once, and only on a version-3 pad. Keys
// that are absent are written with their converted fallback.
void LegacyKitImport::upgradeVersion3Pad (juce::ValueTree& pad)
{
    const int layerMode = KitImportReader::getInteger (pad, StateIds::LayerMode, 4);

    switch (layerMode)
    {
        case 1:
            pad.setProperty (StateIds::LayerMode, 4, nullptr);
            pad.setProperty ("VelPlusMode", true, nullptr);
            break;
        case 2:  pad.setProperty (StateIds::LayerMode, 1, nullptr); break;
        case 3:  pad.setProperty (StateIds::LayerMode, 2, nullptr); break;
        // The remaining modes keep their number within 0 to 4, so 0 stays 0 and 7 becomes 4. A
        // missing mode was read as 4 and ends here too.
        default: pad.setProperty (StateIds::LayerMode, juce::jlimit (0, 4, layerMode), nullptr); break;
    }

    // The offset is added before the factor is applied: a "DistortionShape" of 3 gives (3 - 1) *
    // 0.25 = 0.5, and a "CompAttack" of 10 gives 0.01.
    auto scale = [&pad] (const juce::Identifier& key, double fallback, double factor, double offset = 0.0)
    {
        pad.setProperty (key, (getDouble (pad, key, fallback) + offset) * factor, nullptr);
    };

    toDecibels (pad, "Volume");
    scale ("HumanizeVelocity", 0.0, 0.4);
    scale ("HumanizePitch", 0.0, 2.0);
    scale ("HumanizePan", 0.0, 0.4);
    scale ("DistortionRate", 100.0, 0.01);
    pad.setProperty ("RingDepth", 0.0, nullptr);
    scale ("DistortionShape", 1.0, 0.25, -1.0);
    scale ("FilterDrive", 1.0, 0.25, -1.0);
    scale ("CompAttack", 10.0, 0.001);
    scale ("CompRelease", 20.0, 0.001);

    // Layer volumes were gains in the first edition; today they are decibels.
    for (auto child : pad)
        toDecibels (child, "Volume");
}
