// First-generation kits (".pulsekit" versions 3 and 4, ".pulsek") and beats (".pulsekb")
// converted into today's kit tree.
#include "KitImportTestSupport.h"

using namespace kit_import_test;

namespace
{
    // Wraps a body in an XML declaration and a root element, so a test can vary root name,
    // FileType or version one at a time while the rest stays well formed. Nothing is escaped:
    // quotes, ampersands and angle brackets in the arguments must already be valid XML. The
    // attribute is written as lower-case "version" here.
    juce::String document (const juce::String& root, const juce::String& fileType, const juce::String& version,
                           const juce::String& body)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " FileType=\"" + fileType + "\" version=\""
             + version + "\">\n" + body + "\n</" + root + ">\n";
    }

    // Pads always gets an element of its own, even when the pads text is empty, so a kit without
    // one has to be built with document() directly. The extra text lands after Pads as its
    // sibling, which is where the tests put "Unique".
    juce::String kit (const juce::String& version, const juce::String& pads, const juce::String& extra = {})
    {
        return document ("Rimbalto", "DrumKit", version, "<Pads>" + pads + "</Pads>" + extra);
    }

    // One row of the acceptance table. The kind is passed on to folder.import unchanged and picks
    // the rule set: the rows accept root "Rimbalto" for kinds 0 and 1, and "RimbaltoBeat" for kind
    // 2.
    struct AcceptCase
    {
        const char* root;
        const char* fileType;
        const char* version;
        int kind;
        bool accepted;
    };
}

// A refused document shows up as an invalid tree, so validity is the whole result here and nothing
// is converted worth looking at.
TEST (LegacyKitImport, AcceptsOnlyTheRightRootTypeAndVersionPerKind)
{
    KitFolder folder;

    // Rejected rows sit next to accepted ones that differ in a single value, so a failure names
    // the check that broke. For kind 0, versions 2 and 5 lie just outside the accepted 3 and 4.
    // For kinds 1 and 2, version 3 falls just below the accepted 4.
    for (const auto& c : { AcceptCase { "Rimbalto", "DrumKit", "3", 0, true },
                           AcceptCase { "Rimbalto", "DrumKit", "4", 0, true },
                           AcceptCase { "Rimbalto", "DrumKit", "5", 0, false },
                           AcceptCase { "Rimbalto", "DrumKit", "2", 0, false },
                           AcceptCase { "rimbalto", "DrumKit", "4", 0, true },          // tag case ignored
                           AcceptCase { "Rimbalto", "drumkit", "4", 0, false },         // FileType exact
                           AcceptCase { "Rimbalto2", "DrumKit", "4", 0, false },
                           AcceptCase { "Rimbalto", "DrumKit", "3", 1, false },         // ".pulsek" is version 4 only
                           AcceptCase { "Rimbalto", "DrumKit", "4", 1, true },
                           AcceptCase { "RimbaltoBeat", "DrumKit", "4", 1, false },
                           AcceptCase { "RimbaltoBeat", "DrumKit", "4", 2, true },
                           AcceptCase { "RIMBALTOBEAT", "DrumKit", "4", 2, true },
                           AcceptCase { "RimbaltoBeat", "DrumKit", "3", 2, false },
                           AcceptCase { "Rimbalto", "DrumKit", "4", 2, false } })
    {
        SCOPED_TRACE (juce::String (c.root) + " " + c.fileType + " " + c.version + " kind " + juce::String (c.kind));
        // The same file name is used for every kind, so the outcome has to come from the kind and
        // the root element and cannot come from the extension.
        const auto file = folder.write ("kit.xml", document (c.root, c.fileType, c.version, "<Pads/>"));
        EXPECT_EQ (folder.import (c.kind, file).isValid(), c.accepted);
    }
}

// Several old keys trade places with new ones, so the import must move values in an order that
// does not overwrite one with another, and must leave keys it does not know alone.
TEST (LegacyKitImport, Version4PadKeysAreRenamed)
{
    KitFolder folder;
    // The first pad carries the renamed keys with distinct values, so a mix-up between two of them
    // would show. The second and third are sparse and cover a zero output, the other TransientClip
    // values and absent distortion keys.
    const auto file = folder.write ("v4.pulsekit", kit ("4",
        "<Pad Output=\"3\" Volume=\"-3\" PadOutVolume=\"-6\" DistortionShape=\"0.4\" DistortionBits=\"8\""
        " DistortionRate=\"0.5\" CompEnabled=\"1\" TransientClip=\"1\" Pitch=\"2\" Custom=\"kept\"/>"
        "<Pad Output=\"0\" TransientClip=\"2\"/>"
        "<Pad TransientClip=\"0\"/>"));

    const auto result = folder.import (KitImporter::firstGenerationKit, file);
    ASSERT_TRUE (result.isValid());

    const auto pad = padOf (result, 0);
    // Outputs other than 0 move up by five: 3 becomes 8. PadOutputsLandOnHostOutputs covers the
    // rest of the range.
    EXPECT_EQ (number (pad, "Output"), 8.0);
    // The old Volume and the old PadOutVolume both touch the name "Volume". The -3 has to leave
    // for LayersSumGain before -6 takes its place; in the other order -6 would overwrite -3 and
    // the layer gain would be lost.
    EXPECT_EQ (number (pad, "LayersSumGain"), -3.0);
    EXPECT_EQ (number (pad, "Volume"), -6.0);
    EXPECT_FALSE (pad.hasProperty ("PadOutVolume"));
    // The source pad has no key for a shaper type, so this 1 is supplied by the import.
    EXPECT_EQ ((int) pad.getProperty (StateIds::WaveShaperType), 1);
    EXPECT_DOUBLE_EQ (number (pad, "WaveShaperDrive"), 0.4);
    EXPECT_EQ (number (pad, "BitCrusherBits"), 8.0);
    EXPECT_EQ (number (pad, "BitCrusherRate"), 0.5);
    EXPECT_EQ (number (pad, "CompIsOn"), 1.0);
    // TransientClip 1 becomes type 2, while the stored 2 and 0 on the next two pads both become 0.
    // The values are mapped one by one and cannot simply be copied or shifted.
    EXPECT_EQ ((int) pad.getProperty (StateIds::TransientCliperType), 2);
    // The values have to be moved, not copied: a leftover old key would travel on in today's tree
    // beside its replacement.
    for (auto* old : { "DistortionShape", "DistortionBits", "DistortionRate", "CompEnabled", "TransientClip" })
        EXPECT_FALSE (pad.hasProperty (old)) << old;
    // Attributes outside the conversion pass through as text. Comparing strings shows that Pitch
    // stays "2" and was not read as a number and written back in another form.
    EXPECT_EQ (pad.getProperty ("Custom").toString(), "kept");
    EXPECT_EQ (pad.getProperty ("Pitch").toString(), "2");

    // Zero is exempt from the offset of five; otherwise this pad would land on output 5.
    EXPECT_EQ (number (padOf (result, 1), "Output"), 0.0);
    EXPECT_EQ ((int) padOf (result, 1).getProperty (StateIds::TransientCliperType), 0);
    EXPECT_EQ ((int) padOf (result, 2).getProperty (StateIds::TransientCliperType), 0);

    // Version 4 without "DistortionRate" keeps the first edition's 0.
    EXPECT_EQ (number (padOf (result, 1), "BitCrusherRate"), 0.0);
}

// Version 3 stores several values in other units or numberings than version 4, so each row pins
// one input to its converted number, including what an absent key turns into.
TEST (LegacyKitImport, Version3ValuesAreUpgraded)
{
    // The attributes text goes straight into the Pad element, and an empty one tests the default.
    // The key is the name after the import, which may differ from the one in the attributes:
    // DistortionRate is read back as BitCrusherRate.
    struct V3Case { const char* attributes; const char* key; double expected; };

    KitFolder folder;

    // Volume is a linear gain turned into decibels: 20 * log10 (0.5) is -6.0206, and zero or less,
    // which has no logarithm, stops at -100. LayerMode is renumbered: 1, 2 and 3 become 4, 1 and
    // 2, while 7 ends at 4 and -2 at 0. DistortionRate 50 becomes 0.5, a hundredth, and CompAttack
    // 100 becomes 0.1, a thousandth. FilterDrive 5 comes out as 1.0. RingDepth 0.8 comes out as
    // 0.0, so a stored value does not always survive.
    for (const auto& c : { V3Case { "Volume=\"0.5\"", "LayersSumGain", -6.0206 },
                           V3Case { "Volume=\"0\"", "LayersSumGain", -100.0 },
                           V3Case { "Volume=\"-2\"", "LayersSumGain", -100.0 },
                           V3Case { "", "LayersSumGain", 0.0 },
                           V3Case { "LayerMode=\"1\"", "LayerMode", 4.0 },
                           V3Case { "LayerMode=\"2\"", "LayerMode", 1.0 },
                           V3Case { "LayerMode=\"3\"", "LayerMode", 2.0 },
                           V3Case { "LayerMode=\"7\"", "LayerMode", 4.0 },
                           V3Case { "LayerMode=\"-2\"", "LayerMode", 0.0 },
                           V3Case { "", "LayerMode", 4.0 },
                           V3Case { "HumanizeVelocity=\"0.5\"", "HumanizeVelocity", 0.2 },
                           V3Case { "HumanizePitch=\"0.5\"", "HumanizePitch", 1.0 },
                           V3Case { "HumanizePan=\"1\"", "HumanizePan", 0.4 },
                           V3Case { "", "BitCrusherRate", 1.0 },
                           V3Case { "DistortionRate=\"50\"", "BitCrusherRate", 0.5 },
                           V3Case { "RingDepth=\"0.8\"", "RingDepth", 0.0 },
                           V3Case { "DistortionShape=\"3\"", "WaveShaperDrive", 0.5 },
                           V3Case { "", "WaveShaperDrive", 0.0 },
                           V3Case { "FilterDrive=\"5\"", "FilterDrive", 1.0 },
                           V3Case { "", "CompAttack", 0.01 },
                           V3Case { "CompAttack=\"100\"", "CompAttack", 0.1 },
                           V3Case { "", "CompRelease", 0.02 } })
    {
        SCOPED_TRACE (juce::String (c.attributes) + " -> " + c.key);
        const auto file = folder.write ("v3.pulsekit", kit ("3", "<Pad " + juce::String (c.attributes) + "/>"));
        const auto result = folder.import (KitImporter::firstGenerationKit, file);
        // The assertion ends the test at the first refused row, so the value below is read from an
        // accepted kit.
        ASSERT_TRUE (result.isValid());
        // The decibel figures in the table are rounded to four places, hence the tolerance.
        EXPECT_NEAR (number (padOf (result, 0), c.key), c.expected, 1.0e-4);
    }

    // Old mode 1 carries two facts, so it becomes mode 4 plus a VelPlusMode flag. Mode 2 needs no
    // flag, and the property is then absent, which differs from being stored as false.
    const auto file = folder.write ("v3.pulsekit", kit ("3", "<Pad LayerMode=\"1\"/><Pad LayerMode=\"2\"/>"));
    const auto result = folder.import (KitImporter::firstGenerationKit, file);
    EXPECT_TRUE ((bool) padOf (result, 0).getProperty ("VelPlusMode"));
    EXPECT_FALSE (padOf (result, 1).hasProperty ("VelPlusMode"));
}

// Two steps with different reach run over the same children: the decibel conversion covers each
// child whatever its tag, while the marker conversion stops after sixteen.
TEST (LegacyKitImport, Version3LayerVolumesOfEveryChildBecomeDecibels)
{
    KitFolder folder;
    juce::String layers;

    // Twenty layers go past the limit of sixteen, so indices 16 to 19 show what happens beyond it.
    // Both markers are present on each, which leaves the index as the only difference between
    // them.
    for (int i = 0; i < 20; ++i)
        layers << "<Layer Volume=\"2\" SampleStartMarker=\"0\" SampleEndMarker=\"1\"/>";

    const auto file = folder.write ("v3.pulsekit", kit ("3", "<Pad>" + layers + "<Other Volume=\"0.5\"/></Pad>"));
    const auto result = folder.import (KitImporter::firstGenerationKit, file);
    const auto pad = padOf (result, 0);
    // The twenty layers and the "Other" element must all survive; exceeding a conversion limit
    // drops nothing.
    ASSERT_EQ (pad.getNumChildren(), 21);

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (i);
        // A gain of 2 gives 20 * log10 (2), or 6.0206 decibels, on the layers beyond the sixteenth
        // too.
        EXPECT_NEAR (number (pad.getChild (i), "Volume"), 6.0206, 1.0e-4);
        // Only the first 16 layers get markers converted.
        EXPECT_EQ (pad.getChild (i).getChildWithName (StateIds::LayerEnv).isValid(), i < 16);
    }

    // Index 20 is the "Other" element: not a layer and past the sixteenth child, yet its 0.5 still
    // becomes decibels.
    EXPECT_NEAR (number (pad.getChild (20), "Volume"), -6.0206, 1.0e-4);
}

// The envelope used to belong to the pad and now belongs to the layer, so one set of five values
// is copied to each layer and then removed from the pad.
TEST (LegacyKitImport, PadPitchEnvelopeMovesIntoEveryLayer)
{
    KitFolder folder;
    // Only the first layer has PitchEnvToLayer. The second shows that the flag does not decide who
    // receives the envelope.
    const auto file = folder.write ("kit.pulsekit", kit ("4",
        "<Pad PitchEnvIsOn=\"1\" PitchEnvP1=\"5\" PitchEnvT1=\"0.2\" PitchEnvP2=\"-3\" PitchEnvT2=\"0.4\">"
        "<Layer PitchEnvToLayer=\"1\"/><Layer/></Pad>"));

    const auto result = folder.import (KitImporter::firstGenerationKit, file);
    const auto pad = padOf (result, 0);

    for (auto* key : { "PitchEnvIsOn", "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" })
        EXPECT_FALSE (pad.hasProperty (key)) << key;

    // Both layers must come out alike. The old flag disappears from the first, and the second gets
    // the same five numbers without having had it.
    for (int l = 0; l < 2; ++l)
    {
        const auto layer = pad.getChild (l);
        EXPECT_FALSE (layer.hasProperty ("PitchEnvToLayer"));
        EXPECT_EQ (number (layer, "PitchEnvIsOn"), 1.0);
        EXPECT_EQ (number (layer, "PitchEnvP1"), 5.0);
        EXPECT_DOUBLE_EQ (number (layer, "PitchEnvT1"), 0.2);
        EXPECT_EQ (number (layer, "PitchEnvP2"), -3.0);
        EXPECT_DOUBLE_EQ (number (layer, "PitchEnvT2"), 0.4);
    }
}

// Four positions turn into three segment lengths by subtraction, after attack and decay have been
// brought inside the range from start to end, so that no length is negative.
TEST (LegacyKitImport, MarkersBecomeTheLayerEnvelope)
{
    // The first four numbers are marker positions, and lengths holds the expected segments in
    // order: start to attack, attack to decay, decay to end.
    struct MarkerCase { double start, attack, decay, end; std::vector<double> lengths; };

    KitFolder folder;

    // Row one is plain subtraction: 0.2 - 0.1, 0.8 - 0.2 and 1.0 - 0.8. In row two the attack is
    // raised to the start at 0.5, so the first length is 0 and the second is 0.8 - 0.5 = 0.3. In
    // row three the decay is lowered to the end at 1.0, giving 1.0 - 0.2 = 0.8 and then 0. With
    // everything at 0 the lengths are 0 as well.
    for (const auto& c : { MarkerCase { 0.1, 0.2, 0.8, 1.0, { 0.1, 0.6, 0.2 } },
                           MarkerCase { 0.5, 0.2, 0.8, 1.0, { 0.0, 0.3, 0.2 } },    // attack before start
                           MarkerCase { 0.1, 0.2, 1.5, 1.0, { 0.1, 0.8, 0.0 } },    // decay after end
                           MarkerCase { 0.0, 0.0, 0.0, 0.0, { 0.0, 0.0, 0.0 } } })
    {
        SCOPED_TRACE (c.start);
        const auto file = folder.write ("kit.pulsek", kit ("4",
            "<Pad><Layer SampleStartMarker=\"" + juce::String (c.start) + "\" SampleAttackMarker=\"" + juce::String (c.attack)
            + "\" SampleDecayMarker=\"" + juce::String (c.decay) + "\" SampleEndMarker=\"" + juce::String (c.end) + "\"/></Pad>"));

        const auto layer = layerOf (folder.import (KitImporter::firstGenerationKitFile, file), 0, 0);
        // Attack and decay live on only in the envelope; keeping them as well would store the same
        // fact twice.
        EXPECT_FALSE (layer.hasProperty (StateIds::SampleAttackMarker));
        EXPECT_FALSE (layer.hasProperty (StateIds::SampleDecayMarker));

        const auto envelope = layer.getChildWithName (StateIds::LayerEnv);
        // Three segments exist in each row, even where a length is 0. The assertion also guards
        // the child access in the loop.
        ASSERT_EQ (envelope.getNumChildren(), 3);
        // The values do not depend on the markers: 0 for the first segment and 1 for the other
        // two, in every row.
        const double levels[] { 0.0, 1.0, 1.0 };

        for (int n = 0; n < 3; ++n)
        {
            const auto node = envelope.getChild (n);
            EXPECT_TRUE (node.hasType (StateIds::EnvSeg));
            // The lengths are differences of decimal fractions that binary floating point cannot
            // hold exactly, so they are compared with a tiny tolerance.
            EXPECT_NEAR (number (node, StateIds::length), c.lengths[(size_t) n], 1.0e-9);
            EXPECT_EQ (number (node, StateIds::value), levels[n]);
            EXPECT_EQ ((int) node.getProperty (StateIds::scurve), 0);
            EXPECT_EQ (number (node, StateIds::curveValue), 0.0);
        }
    }
}

// The limit of 64 counts children of "Pads", not pads. An element that is not a pad uses up one
// place without being converted.
TEST (LegacyKitImport, OnlyTheFirst64ChildrenOfPadsAreConverted)
{
    KitFolder folder;
    // This element takes index 0 and carries the same Output as the pads, so a conversion that
    // ignored the tag would turn it into 7.
    juce::String pads ("<Other Output=\"2\"/>");

    // Starting at 1 makes 69 pads, 70 children together with the element above.
    for (int i = 1; i < 70; ++i)
        pads << "<Pad Output=\"2\"/>";

    const auto result = folder.import (KitImporter::firstGenerationKitFile, folder.write ("kit.pulsek", kit ("4", pads)));
    const auto padsTree = result.getChildWithName (StateIds::Pads);
    ASSERT_EQ (padsTree.getNumChildren(), 70);
    EXPECT_EQ (padsTree.getChild (0).getProperty ("Output").toString(), "2");   // not a pad: untouched
    // Index 63 is the last child converted: 2 + 5 = 7. It is only the 63rd pad, so a limit
    // counting pads would also have converted index 64, which the next line rules out.
    EXPECT_EQ (number (padsTree.getChild (63), "Output"), 7.0);
    EXPECT_EQ (padsTree.getChild (64).getProperty ("Output").toString(), "2");
}

// The stored number is outside input, so text that is no usable output has to end at 0 instead of
// at some arbitrary one.
TEST (LegacyKitImport, PadOutputsLandOnHostOutputs)
{
    struct OutputCase { const char* stored; double expected; };
    KitFolder folder;

    // Outputs 1 to 15 move up by five, giving 6 to 20, and 0 stays 0. The first value past the
    // range, 16, falls back to 0, as do negative numbers. "nan" and "1e300" fit no int, and
    // converting such a double to int is undefined in C++, so the range has to be checked first.
    for (const auto& c : { OutputCase { "0", 0.0 }, OutputCase { "1", 6.0 }, OutputCase { "3", 8.0 },
                           OutputCase { "15", 20.0 }, OutputCase { "16", 0.0 }, OutputCase { "-3", 0.0 },
                           OutputCase { "nan", 0.0 }, OutputCase { "1e300", 0.0 } })
    {
        SCOPED_TRACE (c.stored);
        const auto file = folder.write ("kit.pulsek", kit ("4", "<Pad Output=\"" + juce::String (c.stored) + "\"/>"));
        EXPECT_EQ (number (padOf (folder.import (KitImporter::firstGenerationKitFile, file), 0), "Output"), c.expected);
    }
}

// These two kinds share their distortion defaults, and those differ from the ones of
// firstGenerationKit, where an absent rate in version 4 becomes 0.
TEST (LegacyKitImport, KitFileAndBeatDistortionDefaults)
{
    struct DistortionCase { const char* attributes; bool distortionOn; const char* storedOn; double bits, rate; };
    KitFolder folder;

    // A pad that stores bits or a rate counts as having distortion on, even without a switch of
    // its own. Whichever value is absent becomes 16 bits or rate 1, so row one keeps 12 and gains
    // rate 1, and row two keeps 0.5 and gains 16 bits.
    for (const auto& c : { DistortionCase { "DistortionBits=\"12\"", true, "", 12.0, 1.0 },
                           DistortionCase { "DistortionRate=\"0.5\"", true, "", 16.0, 0.5 },
                           DistortionCase { "", false, "", 16.0, 1.0 },
                           DistortionCase { "DistortionIsOn=\"1\"", true, "1", 16.0, 1.0 } })
    {
        for (int kind : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.attributes) + " kind " + juce::String (kind));
            // The root name has to follow the kind, or the import would refuse the document before
            // reaching any pad.
            const auto text = document (kind == 1 ? "Rimbalto" : "RimbaltoBeat", "DrumKit", "4",
                                        "<Pads><Pad " + juce::String (c.attributes) + "/></Pads>");
            const auto pad = padOf (folder.import (kind, folder.write ("kit.x", text)), 0);
            // The fallback of false lets an absent switch count as off.
            EXPECT_EQ ((bool) pad.getProperty ("DistortionIsOn", false), c.distortionOn);
            EXPECT_EQ (number (pad, "BitCrusherBits"), c.bits);
            EXPECT_EQ (number (pad, "BitCrusherRate"), c.rate);
            EXPECT_FALSE (pad.hasProperty ("DistortionBits"));
            EXPECT_FALSE (pad.hasProperty ("DistortionRate"));
        }
    }
}

// The old kit keeps sends and master settings as flat attributes of one "Unique" element. The
// import spreads them over two send nodes and one bus node and then drops the source element.
TEST (LegacyKitImport, FirstEditionKitSendsAndMasterBus)
{
    KitFolder folder;
    // Nearly every value here is distinct, so a value landing under the wrong key shows up. The
    // keys for the delay and the reverb carry no send number.
    const auto unique = juce::String ("<Unique Send1IsOn=\"1\" Send1Type=\"1\" Send1Output=\"3\" Send2IsOn=\"0.5\" Send2Type=\"0\""
                                      " Send3Output=\"4\" DelayFeedback=\"0.3\" ReverbSize=\"0.7\" MasterOutputVolume=\"-2\""
                                      " MasterOutputPan=\"0.1\" MasterCompressorIsOn=\"1\" MasterCompThreshold=\"-12\""
                                      " MasterCompRatio=\"4\" MasterCompAttack=\"0.01\" MasterCompRelease=\"0.1\""
                                      " MasterCompMakeup=\"3\" MasterClipperIsOn=\"1\" MasterClipperGain=\"2\""
                                      " MasterClipperType=\"1\"/>");

    const auto result = folder.import (KitImporter::firstGenerationKit, folder.write ("kit.pulsekit", kit ("4", "", unique)));
    ASSERT_TRUE (result.isValid());
    // The element is used up by the conversion; KitFileKeepsUniqueUnconverted shows the kind where
    // it stays.
    EXPECT_FALSE (result.getChildWithName (StateIds::Unique).isValid());

    const auto sends = result.getChildWithName (StateIds::Sends);
    ASSERT_EQ (sends.getNumChildren(), 2);
    EXPECT_FALSE (sends.hasProperty (StateIds::Graph));
    const auto send1 = sends.getChild (0), send2 = sends.getChild (1);
    // A send gets its full set of properties however few the source had, so keys absent from
    // "Unique", such as ReverbLP below, exist with a value of 0.
    EXPECT_EQ (send1.getNumProperties(), 17);
    EXPECT_EQ (number (send1, "SendIsOn"), 1.0);
    // Types move up by one when the send is on: 1 becomes 2 here, and 0 becomes 1 for the second
    // send. That leaves 0 for a send without its switch, as MasterClipperTypeFollowsItsSwitch
    // shows.
    EXPECT_EQ ((int) send1.getProperty ("SendType"), 2);
    EXPECT_EQ ((int) send1.getProperty ("Output"), 3);
    // The switch is carried over as the number it was; 0.5 is neither rounded nor turned into a
    // bool.
    EXPECT_EQ (number (send2, "SendIsOn"), 0.5);
    EXPECT_EQ ((int) send2.getProperty ("SendType"), 1);
    // The source has no Send2Output. The second send takes its output from Send3Output, which is
    // 4.
    EXPECT_EQ ((int) send2.getProperty ("Output"), 4);
    EXPECT_DOUBLE_EQ (number (send2, "DelayFeedback"), 0.3);
    EXPECT_DOUBLE_EQ (number (send1, "ReverbSize"), 0.7);
    EXPECT_EQ (number (send1, "ReverbLP"), 0.0);

    const auto buses = result.getChildWithName (StateIds::Buses);
    ASSERT_EQ (buses.getNumChildren(), 1);
    const auto master = buses.getChild (0);
    // The pairs are in the order in which the bus must store them, because the loop below compares
    // names by position. The clipper settings arrive under the Transient names, and the clipper
    // type 1 becomes 2 as it is switched on.
    const std::pair<const char*, double> expected[] { { "Volume", -2.0 }, { "Pan", 0.1 }, { "CompIsOn", 1.0 },
                                                      { "CompThreshold", -12.0 }, { "CompRatio", 4.0 },
                                                      { "CompAttack", 0.01 }, { "CompRelease", 0.1 },
                                                      { "CompMakeup", 3.0 }, { "TransientIsOn", 1.0 },
                                                      { "TransientGain", 2.0 }, { "TransientCliperType", 2.0 } };
    // The exact count keeps an additional property from slipping past the loop, which looks at
    // eleven positions.
    ASSERT_EQ (master.getNumProperties(), 11);

    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ (master.getPropertyName (i).toString(), expected[i].first);
        EXPECT_DOUBLE_EQ (number (master, expected[i].first), expected[i].second) << expected[i].first;
    }

    // "Sends" then "Buses" at the end of the root.
    EXPECT_EQ (result.indexOf (sends), result.getNumChildren() - 2);
}

// The new type also says whether the clipper is on, so the old switch and the old type are folded
// into one number.
TEST (LegacyKitImport, MasterClipperTypeFollowsItsSwitch)
{
    struct ClipperCase { const char* attributes; double expected; };
    KitFolder folder;

    // Switched off, the type is 0 whatever was stored. Switched on, it is the stored type plus
    // one, held at 2: 0 becomes 1, and 2 stays 2 instead of becoming 3. The last row has no
    // clipper keys at all, which counts as off.
    for (const auto& c : { ClipperCase { "MasterClipperIsOn=\"0\" MasterClipperType=\"1\"", 0.0 },
                           ClipperCase { "MasterClipperIsOn=\"1\" MasterClipperType=\"0\"", 1.0 },
                           ClipperCase { "MasterClipperIsOn=\"1\" MasterClipperType=\"2\"", 2.0 },   // no type 3: hard clip
                           ClipperCase { "Send1Type=\"0\"", 0.0 } })
    {
        SCOPED_TRACE (c.attributes);
        // Version 3 is used on purpose: it shows that "Unique" is converted for that version as
        // well, even with no pads in the kit.
        const auto file = folder.write ("kit.pulsekit", kit ("3", "", "<Unique " + juce::String (c.attributes) + "/>"));
        const auto result = folder.import (KitImporter::firstGenerationKit, file);
        EXPECT_EQ (number (result.getChildWithName (StateIds::Buses).getChild (0), "TransientCliperType"), c.expected);
        // No row has Send1IsOn, so the type stays 0, even in the row that stores Send1Type 0.
        EXPECT_EQ ((int) result.getChildWithName (StateIds::Sends).getChild (0).getProperty ("SendType"), 0);
    }
}

// Sends and buses are created from "Unique" alone. Without it the import adds neither, instead of
// inventing nodes filled with defaults.
TEST (LegacyKitImport, KitWithoutUniqueGetsNoSendsOrBuses)
{
    KitFolder folder;
    const auto result = folder.import (KitImporter::firstGenerationKit, folder.write ("kit.pulsekit", kit ("4", "<Pad/>")));
    EXPECT_FALSE (result.getChildWithName (StateIds::Sends).isValid());
    EXPECT_FALSE (result.getChildWithName (StateIds::Buses).isValid());

    // A kit without "Pads" converts no pad but is still accepted.
    EXPECT_TRUE (folder.import (KitImporter::firstGenerationKit,
                                folder.write ("empty.pulsekit", document ("Rimbalto", "DrumKit", "4", ""))).isValid());
}

// The same element that firstGenerationKit converts is left in place for this kind, and no sends
// or buses are derived from it.
TEST (LegacyKitImport, KitFileKeepsUniqueUnconverted)
{
    KitFolder folder;
    const auto file = folder.write ("kit.pulsek", kit ("4", "<Pad/>", "<Unique Send1IsOn=\"1\"/>"));
    const auto result = folder.import (KitImporter::firstGenerationKitFile, file);
    EXPECT_TRUE (result.getChildWithName (StateIds::Unique).isValid());
    EXPECT_FALSE (result.getChildWithName (StateIds::Sends).isValid());
    EXPECT_FALSE (result.getChildWithName (StateIds::Buses).isValid());
}

// A beat takes less from "Unique" than a kit does: the send switches and the compressor are used,
// while the send types, the outputs and the master volume are not.
TEST (LegacyKitImport, BeatGetsFixedSendsMasterCompressorAndKeepsItsSequencer)
{
    KitFolder folder;
    // The type 1, output 3 and volume -5 are there to be ignored; each would be visible below if
    // the import treated the beat like a kit.
    const auto text = document ("RimbaltoBeat", "DrumKit", "4",
                                "<Pads><Pad/></Pads><Sequencer SeqNumSteps=\"16\"><Pattern NumSteps=\"16\"/></Sequencer>"
                                "<Unique Send1IsOn=\"1\" Send1Type=\"1\" Send1Output=\"3\" Send2IsOn=\"1\""
                                " MasterOutputVolume=\"-5\" MasterCompressorIsOn=\"1\" MasterCompRatio=\"3\"/>");
    const auto result = folder.import (KitImporter::firstGenerationBeat, folder.write ("beat.pulsekb", text));
    ASSERT_TRUE (result.isValid());

    const auto sends = result.getChildWithName (StateIds::Sends);
    // The types are fixed by position, 0 for the first send and 1 for the second, and both outputs
    // are 0. Converted as in a kit, the first send would have had type 2 and output 3.
    EXPECT_EQ ((int) sends.getChild (0).getProperty ("SendType"), 0);
    EXPECT_EQ ((int) sends.getChild (0).getProperty ("Output"), 0);
    EXPECT_EQ (number (sends.getChild (0), "SendIsOn"), 1.0);
    EXPECT_EQ ((int) sends.getChild (1).getProperty ("SendType"), 1);
    EXPECT_EQ ((int) sends.getChild (1).getProperty ("Output"), 0);

    const auto master = result.getChildWithName (StateIds::Buses).getChild (0);
    // Six properties instead of the eleven a kit gets; Volume is among those left out.
    EXPECT_EQ (master.getNumProperties(), 6);
    EXPECT_EQ (number (master, "CompIsOn"), 1.0);
    EXPECT_EQ (number (master, "CompRatio"), 3.0);
    EXPECT_FALSE (master.hasProperty ("Volume"));

    // The sequencer is carried over with its children, not merely as an empty node.
    const auto sequencer = result.getChildWithName (StateIds::Sequencer);
    ASSERT_TRUE (sequencer.isValid());
    EXPECT_EQ (sequencer.getChild (0).getType().toString(), "Pattern");
}

// The relative key keeps its relative text while the absolute key ends up absolute. Separators
// become forward slashes in both, so paths stored with backslashes can be read here.
TEST (LegacyKitImport, SamplePathsKeepTheirKeysWithForwardSlashes)
{
    KitFolder folder;
    // The kit sits one folder below the root of the test folder, so "../snare.wav" points at the
    // root itself. In the file each doubled backslash is a single one.
    const auto file = folder.write ("kits/kit.pulsek", kit ("4",
        "<Pad><Layer SampleFile=\"Samples\\kick.wav\" SampleFileAbsolute=\"C:\\Kits\\Samples\\kick.wav\" Checksum=\"abc\"/>"
        "<Layer SampleFile=\"../snare.wav\" SampleFileAbsolute=\"../snare.wav\"/>"
        "<Layer SampleFileAbsolute=\"/x/hat.wav\"/></Pad>"));

    const auto result = folder.import (KitImporter::firstGenerationKitFile, file);
    const auto kick = layerOf (result, 0, 0);
    // Only the separators change: the relative text is not resolved, and the drive letter below is
    // kept although it means nothing on this platform.
    EXPECT_EQ (kick.getProperty (StateIds::SampleFile).toString(), "Samples/kick.wav");
    EXPECT_EQ (kick.getProperty (StateIds::SampleFileAbsolute).toString(), "C:/Kits/Samples/kick.wav");
    EXPECT_EQ (kick.getProperty (StateIds::Checksum).toString(), "abc");

    // A relative text in the absolute key names the same file as the relative key.
    const auto snare = layerOf (result, 0, 1);
    EXPECT_EQ (snare.getProperty (StateIds::SampleFile).toString(), "../snare.wav");
    // Resolved against the kit's folder: kits/../snare.wav collapses to snare.wav in the root.
    EXPECT_EQ (snare.getProperty (StateIds::SampleFileAbsolute).toString(), folder.path ("snare.wav"));

    const auto hat = layerOf (result, 0, 2);
    // With no relative key in the source, the absolute path fills both, so the layer still names
    // its sample under either key.
    EXPECT_EQ (hat.getProperty (StateIds::SampleFile).toString(), "/x/hat.wav");
    EXPECT_EQ (hat.getProperty (StateIds::SampleFileAbsolute).toString(), "/x/hat.wav");
}
