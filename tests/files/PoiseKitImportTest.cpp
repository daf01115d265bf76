// Poise ".dkt" kits converted into today's kit tree.
#include "KitImportTestSupport.h"

using namespace kit_import_test;

namespace
{
    // The pads text goes between the root tags unescaped, so a caller has to pass well-formed XML,
    // with any quotes and backslashes written as the file should hold them.
    juce::String poiseKit (const juce::String& pads, const juce::String& fileType = "Poise Drum Kit")
    {
        return "<?xml version=\"1.0\"?>\n<PoiseKit FileType=\"" + fileType + "\">" + pads + "</PoiseKit>";
    }

    // Writes the pads as a kit file and returns the imported tree. The name is the same on each
    // call, so a test that loops over cases relies on every write replacing the kit before it.
    juce::ValueTree importPads (KitFolder& folder, const juce::String& pads)
    {
        return folder.import (KitImporter::poiseKit, folder.write ("kit.dkt", poiseKit (pads)));
    }
}

TEST (PoiseKitImport, FileTypeMustMatchExactly)
{
    KitFolder folder;
    EXPECT_TRUE (folder.import (KitImporter::poiseKit, folder.write ("a.dkt", poiseKit ("<Pad/>"))).isValid());
    // The value differs from the accepted one in letter case alone and is still refused.
    EXPECT_FALSE (folder.import (KitImporter::poiseKit, folder.write ("b.dkt", poiseKit ("<Pad/>", "poise drum kit"))).isValid());
    // Here the attribute is missing altogether. Refusal shows as an invalid tree, which is what
    // the tests check.
    EXPECT_FALSE (folder.import (KitImporter::poiseKit, folder.write ("c.dkt", "<PoiseKit/>")).isValid());

    // A kit with no pad element is accepted with an empty "Pads".
    const auto empty = folder.import (KitImporter::poiseKit, folder.write ("d.dkt", poiseKit ("")));
    ASSERT_TRUE (empty.isValid());
    EXPECT_TRUE (empty.getChildWithName (StateIds::Pads).isValid());
    // An invalid tree also reports zero children, so this count means something only together with
    // the validity check above it.
    EXPECT_EQ (empty.getChildWithName (StateIds::Pads).getNumChildren(), 0);
    // Unlike "Pads", these two children are left out rather than written empty.
    EXPECT_FALSE (empty.getChildWithName (StateIds::Sends).isValid());
    EXPECT_FALSE (empty.getChildWithName (StateIds::Buses).isValid());
}

TEST (PoiseKitImport, PadWithoutAttributesTakesTheDefaults)
{
    KitFolder folder;
    // The element is deliberately not called "Pad": a child of the root becomes a pad whatever its
    // tag says.
    const auto pad = padOf (importPads (folder, "<Anything/>"), 0);

    EXPECT_EQ (pad.getProperty (StateIds::PadName).toString(), "");
    EXPECT_FALSE ((bool) pad.getProperty (StateIds::IsCustomName));
    // A missing property also converts to 0, so this loop holds whether the importer writes the
    // zero or leaves the key out.
    for (auto* key : { "VoiceMode", "PlayMode", "LayerIndex", "Cut", "CutBy", "Trigger", "Output" })
        EXPECT_EQ ((int) pad.getProperty (key), 0) << key;
    EXPECT_FALSE ((bool) pad.getProperty ("Mute"));
    EXPECT_FALSE ((bool) pad.getProperty ("Solo"));
    // 0 dB is the result of a missing Volume. An explicit Volume="0" is silence and gives -100
    // instead, as the value table in the next test shows.
    EXPECT_EQ (number (pad, "Volume"), 0.0);
    EXPECT_EQ (number (pad, "Pan"), 0.0);
    EXPECT_EQ (number (pad, "Pitch"), 0.0);
    // A missing LayerMode gives 4, but an unrecognised one gives 0, so the two cases must stay
    // apart in the importer.
    EXPECT_EQ ((int) pad.getProperty (StateIds::LayerMode), 4);
    EXPECT_EQ (number (pad, "VelToAmp"), 0.0);

    // These keys have to be absent, not merely zero, hence hasProperty instead of a read.
    for (auto* key : { "HumanizeIsOn", "HumanizeVelocity", "DistortionIsOn", "FilterIsOn", "FilterCut", "RingFreq", "VelPlusMode" })
        EXPECT_FALSE (pad.hasProperty (key)) << key;
}

TEST (PoiseKitImport, PadValuesMapToTodaysUnits)
{
    // The attributes are spliced into a Pad element and the key is read back from the imported
    // pad. Flags and modes are compared as doubles too, so one table serves every type.
    struct PadCase { const char* attributes; const char* key; double expected; };
    KitFolder folder;

    // Volume is a linear gain turned into decibels: 0.5 gives 20 * log10 (0.5) = -6.0206, and 8
    // would be about +18 but stops at 12. Balance runs from 0 to 1 and becomes 2 * b - 1, so 0.75
    // gives 0.5. PadLink counts from zero and Trigger from one, with 0 left for no link. CurOutput
    // 2 lands on 7, an offset of 5. Numbers out of range, such as Cut 99 or LayerIndex -7, fall
    // back to 0. Words match by exact case, so "poly" and "true" count as unset.
    for (const auto& c : { PadCase { "Volume=\"0.5\"", "Volume", -6.0206 },
                           PadCase { "Volume=\"0\"", "Volume", -100.0 },
                           PadCase { "Volume=\"8\"", "Volume", 12.0 },               // beyond the range
                           PadCase { "Balance=\"0\"", "Pan", -1.0 },
                           PadCase { "Balance=\"0.75\"", "Pan", 0.5 },
                           PadCase { "Pitch=\"-3.5\"", "Pitch", -3.5 },
                           PadCase { "PadLink=\"3\"", "Trigger", 4.0 },
                           PadCase { "PadLink=\"64\"", "Trigger", 0.0 },  // no pad 65
                           PadCase { "CurOutput=\"2\"", "Output", 7.0 },
                           PadCase { "CurOutput=\"40\"", "Output", 0.0 },
                           PadCase { "Cut=\"3\" CutBy=\"5\"", "CutBy", 5.0 },
                           PadCase { "Cut=\"99\"", "Cut", 0.0 },
                           PadCase { "LayerIndex=\"2\"", "LayerIndex", 2.0 },
                           PadCase { "LayerIndex=\"-7\"", "LayerIndex", 0.0 },
                           PadCase { "VoiceMode=\"Poly\"", "VoiceMode", 1.0 },
                           PadCase { "VoiceMode=\"poly\"", "VoiceMode", 0.0 },
                           PadCase { "PlayMode=\"NoteOn\"", "PlayMode", 1.0 },
                           PadCase { "LayerMode=\"RoundRobin\"", "LayerMode", 1.0 },
                           PadCase { "LayerMode=\"Random\"", "LayerMode", 2.0 },
                           PadCase { "LayerMode=\"LayerLoose\"", "LayerMode", 4.0 },
                           PadCase { "LayerMode=\"Velocity\"", "LayerMode", 4.0 },
                           PadCase { "LayerMode=\"Other\"", "LayerMode", 0.0 },
                           PadCase { "VelToAmp=\"0.3\"", "VelToAmp", 0.3 },
                           PadCase { "IsMute=\"True\"", "Mute", 1.0 },
                           PadCase { "IsMute=\"true\"", "Mute", 0.0 },
                           PadCase { "CustomName=\"True\"", "IsCustomName", 1.0 } })
    {
        SCOPED_TRACE (c.attributes);
        const auto pad = padOf (importPads (folder, "<Pad " + juce::String (c.attributes) + "/>"), 0);
        // The tolerance covers the decibel figure, which the table gives to four decimals only.
        EXPECT_NEAR (number (pad, c.key), c.expected, 1.0e-4);
    }
}

// "Velocity" and "LayerLoose" both arrive as LayerMode 4, so this extra flag is what still marks a
// velocity kit. Other modes must not write it at all.
TEST (PoiseKitImport, VelocityLayerModeTurnsVelocityPlusOn)
{
    KitFolder folder;
    const auto kit = importPads (folder, "<Pad LayerMode=\"Velocity\"/><Pad LayerMode=\"Random\"/>");
    EXPECT_TRUE ((bool) padOf (kit, 0).getProperty ("VelPlusMode"));
    EXPECT_FALSE (padOf (kit, 1).hasProperty ("VelPlusMode"));
}

TEST (PoiseKitImport, HumanizeIsWrittenOnlyAboveItsThresholds)
{
    KitFolder folder;
    // The first pad has a tiny time amount that is still enough to switch humanising on. The
    // second has velocity and pitch amounts that are too small to count. The third sets all three,
    // to show the scaling.
    const auto kit = importPads (folder, "<Pad HumaniseTimeAmount=\"0.00001\"/>"
                                         "<Pad HumaniseVelocityAmount=\"0.0001\" HumanisePitchAmount=\"0.00005\"/>"
                                         "<Pad HumaniseVelocityAmount=\"0.5\" HumanisePitchAmount=\"0.25\" HumaniseTimeAmount=\"1\"/>");

    const auto timeOnly = padOf (kit, 0);
    EXPECT_TRUE ((bool) timeOnly.getProperty ("HumanizeIsOn"));
    // 0.00001 * 0.05 = 0.0000005. The tolerance has to be far below that value, or a time of zero
    // would pass as well.
    EXPECT_NEAR (number (timeOnly, "HumanizeTime"), 0.0000005, 1.0e-10);
    EXPECT_EQ (number (timeOnly, "HumanizeVelocity"), 0.0);
    EXPECT_EQ (number (timeOnly, "HumanizePitch"), 0.0);

    // Below the thresholds the switch itself is missing, not stored as false.
    EXPECT_FALSE (padOf (kit, 1).hasProperty ("HumanizeIsOn"));

    const auto full = padOf (kit, 2);
    // Each amount has its own factor: velocity 0.5 * 0.4 = 0.2, pitch 0.25 * 2 = 0.5 and time 1 *
    // 0.05 = 0.05.
    EXPECT_NEAR (number (full, "HumanizeVelocity"), 0.2, 1.0e-6);
    EXPECT_NEAR (number (full, "HumanizePitch"), 0.5, 1.0e-6);
    EXPECT_NEAR (number (full, "HumanizeTime"), 0.05, 1.0e-6);
}

TEST (PoiseKitImport, EffectsMapOntoTheirParameterRanges)
{
    // Besides the expected values, a case lists the keys that must not appear, which catches an
    // effect that switches on the wrong section.
    struct EffectCase { const char* type; std::vector<std::pair<const char*, double>> expected; std::vector<const char*> absent; };
    KitFolder folder;

    // With the first parameter at 0.5, FilterCut 10010 is the middle of 20 to 20000 and RingFreq
    // 8010 the middle of 20 to 16000. The second, 0.25, passes unchanged to FilterRes and
    // RingDepth, while BitCrusherBits 4.75 equals 1 + 0.25 * 15. The lower-case "lp" is not
    // recognised and writes no filter.
    for (const auto& c : { EffectCase { "Lp", { { "FilterIsOn", 1.0 }, { "FilterCut", 10010.0 }, { "FilterRes", 0.25 } }, { "FilterMode", "DistortionIsOn" } },
                           EffectCase { "Hp", { { "FilterIsOn", 1.0 }, { "FilterCut", 10010.0 }, { "FilterRes", 0.25 } }, { "FilterMode" } },
                           EffectCase { "Distortion", { { "DistortionIsOn", 1.0 }, { "WaveShaperDrive", 0.5 }, { "BitCrusherBits", 4.75 } }, { "FilterIsOn" } },
                           EffectCase { "RingMod", { { "DistortionIsOn", 1.0 }, { "RingFreq", 8010.0 }, { "RingDepth", 0.25 } }, { "FilterIsOn" } },
                           EffectCase { "None", {}, { "DistortionIsOn", "FilterIsOn", "RingFreq" } },
                           EffectCase { "lp", {}, { "FilterIsOn" } } })
    {
        SCOPED_TRACE (c.type);
        // Both parameters are present for every type, "None" included, so a missing key can only
        // come from the type.
        const auto pad = padOf (importPads (folder, "<Pad FxType=\"" + juce::String (c.type) + "\" FxParOne=\"0.5\" FxParTwo=\"0.25\"/>"), 0);

        for (const auto& [key, value] : c.expected)
            EXPECT_NEAR (number (pad, key), value, 1.0e-3) << key;

        for (auto* key : c.absent)
            EXPECT_FALSE (pad.hasProperty (key)) << key;
    }
}

TEST (PoiseKitImport, LayerValuesAndSampleReferences)
{
    KitFolder folder;
    // One layer sets every attribute and the second sets none, so a single import covers both
    // mapping and defaults. The doubled backslashes are C++ escapes; the kit file holds single
    // ones.
    const auto kit = importPads (folder, "<Pad><L SampleFile=\"Samples\\kick.wav\" SampleFileAbsolute=\"D:\\Kits\\Samples\\kick.wav\""
                                         " SampleReverse=\"True\" Normalise=\"True\" Volume=\"0.5\" Balance=\"1\" Pitch=\"2\""
                                         " PhaseFlip=\"True\" VelocityMin=\"0.2\" VelocityMax=\"0.9\" SampleOffset=\"0.5\"/>"
                                         "<L/></Pad>");
    const auto layer = layerOf (kit, 0, 0);
    // Backslashes become forward slashes in both references, and the relative one stays relative.
    EXPECT_EQ (layer.getProperty (StateIds::SampleFile).toString(), "Samples/kick.wav");
    EXPECT_EQ (layer.getProperty (StateIds::SampleFileAbsolute).toString(), "D:/Kits/Samples/kick.wav");
    EXPECT_TRUE ((bool) layer.getProperty ("IsReverse"));
    EXPECT_EQ ((int) layer.getProperty (StateIds::NormalizeType), 1);
    EXPECT_NEAR (number (layer, "Volume"), -6.0206, 1.0e-4);
    EXPECT_EQ (number (layer, "Pan"), 1.0);
    EXPECT_EQ (number (layer, "Pitch"), 2.0);
    EXPECT_TRUE ((bool) layer.getProperty ("IsPhaseInvert"));
    // The velocity limits are carried over unscaled, so they are compared as exact doubles.
    EXPECT_DOUBLE_EQ (number (layer, "VelocityMin"), 0.2);
    EXPECT_DOUBLE_EQ (number (layer, "VelocityMax"), 0.9);
    // The offset is not copied as it stands: 0.5 in the kit arrives as 0.25.
    EXPECT_EQ (number (layer, "SampleOffset"), 0.25);

    // The sample is missing: the keys stay, no markers and no envelope.
    EXPECT_FALSE (layer.hasProperty (StateIds::SampleStartMarker));
    EXPECT_FALSE (layer.hasProperty (StateIds::SampleEndMarker));
    EXPECT_FALSE (layer.getChildWithName (StateIds::LayerEnv).isValid());

    const auto plain = layerOf (kit, 0, 1);
    EXPECT_EQ ((int) plain.getProperty (StateIds::NormalizeType), 0);
    EXPECT_EQ (number (plain, "Volume"), 0.0);
    // Without the attribute the upper velocity limit is 0, not full scale.
    EXPECT_EQ (number (plain, "VelocityMax"), 0.0);
}

TEST (PoiseKitImport, AmplitudeEnvelopeBecomesMarkersAndLayerEnvelope)
{
    struct EnvelopeCase { const char* attributes; double start, end; std::vector<double> lengths; };
    KitFolder folder;
    // 88200 samples last 2 seconds, as the markers below confirm: LoopStart 22050 becomes 0.5.
    folder.writeSample ("Samples/kick.wav", 88200);

    // The first region runs from 0.5 to 2.0. Attack 0.1 becomes 0.2, decay 0.25 becomes 0.5, and
    // the 0.8 between them fills the 1.5 seconds. Without AmpEnvIsOn both are ignored and the
    // middle part takes the whole region. In the third case an attack of 1.8 is cut to the 1.0
    // available, which leaves nothing for the rest. The last case holds both loop points within
    // the sample.
    for (const auto& c : { EnvelopeCase { "LoopStart=\"22050\" AmpEnvIsOn=\"True\" AmpAttack=\"0.1\" AmpDecay=\"0.25\"", 0.5, 2.0, { 0.2, 0.8, 0.5 } },
                           EnvelopeCase { "LoopStart=\"22050\" AmpAttack=\"0.1\" AmpDecay=\"0.25\"", 0.5, 2.0, { 0.0, 1.5, 0.0 } },
                           EnvelopeCase { "LoopStart=\"0\" LoopEnd=\"44100\" AmpEnvIsOn=\"True\" AmpAttack=\"0.9\" AmpDecay=\"0.9\"", 0.0, 1.0, { 1.0, 0.0, 0.0 } },
                           EnvelopeCase { "LoopStart=\"-500\" LoopEnd=\"99999999\"", 0.0, 2.0, { 0.0, 2.0, 0.0 } } })
    {
        SCOPED_TRACE (c.attributes);
        const auto kit = importPads (folder, "<Pad><L SampleFile=\"Samples/kick.wav\" " + juce::String (c.attributes) + "/></Pad>");
        const auto layer = layerOf (kit, 0, 0);
        EXPECT_NEAR (number (layer, StateIds::SampleStartMarker), c.start, 1.0e-9);
        EXPECT_NEAR (number (layer, StateIds::SampleEndMarker), c.end, 1.0e-9);
        // The attack lives in the envelope alone; no marker repeats it.
        EXPECT_FALSE (layer.hasProperty (StateIds::SampleAttackMarker));

        const auto lengths = envelopeLengths (layer);
        // The loop below indexes three entries, so a wrong count has to stop the test here.
        ASSERT_EQ (lengths.size(), 3u);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (lengths[i], c.lengths[i], 1.0e-9) << i;
    }
}

TEST (PoiseKitImport, SampleIsFoundByTheAbsoluteKeyWhenTheRelativeOneMisses)
{
    KitFolder folder;
    // 44100 samples at 22050 Hz last 2 seconds. Dividing by 44100 instead would give 1.0, so the
    // end marker also proves that the file's own rate is used.
    const auto sample = folder.writeSample ("elsewhere/snare.wav", 44100, 22050.0);
    const auto kit = importPads (folder, "<Pad><L SampleFile=\"missing/snare.wav\" SampleFileAbsolute=\""
                                         + sample.getFullPathName() + "\"/></Pad>");
    EXPECT_NEAR (number (layerOf (kit, 0, 0), StateIds::SampleEndMarker), 2.0, 1.0e-9);
}

TEST (PoiseKitImport, AtMost64PadsOf16Layers)
{
    KitFolder folder;
    juce::String layers, pads;

    for (int i = 0; i < 20; ++i)
        layers << "<L/>";

    pads << "<Pad>" << layers << "</Pad>";

    // Starting at 1 counts the pad already added, which makes 70 in all.
    for (int i = 1; i < 70; ++i)
        pads << "<Pad/>";

    const auto kit = importPads (folder, pads);
    // Surplus pads and layers are dropped, and the kit itself is still accepted.
    EXPECT_EQ (kit.getChildWithName (StateIds::Pads).getNumChildren(), 64);
    EXPECT_EQ (padOf (kit, 0).getNumChildren(), 16);
}
