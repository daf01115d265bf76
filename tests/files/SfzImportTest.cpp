// SFZ files converted into today's kit tree: regions as pads, or groups as pads with their
// regions as layers.
#include "KitImportTestSupport.h"

#include "files/SfzKitImport.h"

using namespace kit_import_test;

namespace
{
    // Writes the text as kit.sfz inside a "drums" subfolder, so relative sample paths in the tests
    // start from there: "../other/kick.wav" ends up in "other" beside "drums". By default each
    // region becomes a pad; passing true asks for groups as pads.
    juce::ValueTree importSfz (KitFolder& folder, const juce::String& text, bool groupsAsLayers = false)
    {
        return folder.import (KitImporter::sfzFile, folder.write ("drums/kit.sfz", text), groupsAsLayers);
    }

    // Builds header lines with numbered samples: regions (2, "g1_") gives "<region>
    // sample=g1_0.wav" and "<region> sample=g1_1.wav", each on its own line.
    juce::String regions (int count, const juce::String& prefix = "s")
    {
        juce::String text;

        for (int i = 0; i < count; ++i)
            text << "<region> sample=" << prefix << i << ".wav\n";

        return text;
    }

    // A failed import gives an invalid tree, whose missing pads child counts zero children, so
    // callers get 0 instead of a crash.
    int padCount (const juce::ValueTree& kit)
    {
        return kit.getChildWithName (StateIds::Pads).getNumChildren();
    }

    juce::String sampleFile (const juce::ValueTree& layer)
    {
        return layer.getProperty (StateIds::SampleFile).toString();
    }
}

// Runs each text through the importer and compares the shape of the tree: how many pads come out
// and how many layers each one holds.
TEST (SfzImport, RegionsOrGroupsBecomePads)
{
    // The length of layersPerPad is the expected number of pads, and each entry is the layer count
    // of the pad at that index.
    struct LayoutCase { const char* name; juce::String text; bool groupsAsLayers; std::vector<int> layersPerPad; };

    juce::String threeGroups;

    // Twelve regions in three groups of four. The same text must give twelve pads with one layer
    // each in region mode and three pads with four layers each in group mode.
    for (int g = 0; g < 3; ++g)
        threeGroups << "<group> volume=-" << g << "\n" << regions (4, "g" + juce::String (g) + "_");

    juce::String bigGroup ("<group>\n" + regions (20));
    // The first group has two regions but neither names a sample, so it must leave no empty pad
    // behind; the second group becomes pad 0.
    juce::String emptyGroup ("<group>\n<region> volume=1\n<region> pan=3\n<group>\n<region> sample=a.wav\n");

    // Two limits show here: a pad takes 16 layers, so 20 regions in a group lose the last four,
    // and a kit takes 64 pads, so 70 regions lose six. Without a group header, group mode falls
    // back to one pad per region. Headers match in either case.
    for (const auto& c : { LayoutCase { "regions", threeGroups, false, std::vector<int> (12, 1) },
                           LayoutCase { "groups", threeGroups, true, { 4, 4, 4 } },
                           LayoutCase { "no group header", regions (5), true, std::vector<int> (5, 1) },
                           LayoutCase { "20 regions in a group", bigGroup, true, { 16 } },
                           LayoutCase { "group without samples", emptyGroup, true, { 1 } },
                           LayoutCase { "70 regions", regions (70), false, std::vector<int> (64, 1) },
                           LayoutCase { "capitals", "<REGION> sample=a.wav\n<Region> sample=b.wav\n", false, { 1, 1 } },
                           LayoutCase { "capital groups", "<GROUP>\n<REGION> sample=a.wav\n<Region> sample=b.wav\n", true, { 2 } } })
    {
        SCOPED_TRACE (c.name);
        KitFolder folder;
        const auto kit = importSfz (folder, c.text, c.groupsAsLayers);
        // Stops the test on a wrong count, since the loop below looks pads up by index.
        ASSERT_EQ (padCount (kit), (int) c.layersPerPad.size());

        for (size_t p = 0; p < c.layersPerPad.size(); ++p)
        {
            const auto pad = padOf (kit, (int) p);
            EXPECT_EQ (pad.getNumChildren(), c.layersPerPad[p]) << p;
            EXPECT_EQ ((int) pad.getProperty (StateIds::LayerIndex), 0);
            // A pad takes its name from its first layer, whose display name is stored under "txt".
            EXPECT_EQ (pad.getProperty (StateIds::PadName).toString(), pad.getChild (0).getProperty ("txt").toString());
        }

        // SFZ input brings no sends or buses, and the importer must leave those children out
        // instead of adding empty ones.
        EXPECT_FALSE (kit.getChildWithName (StateIds::Sends).isValid());
        EXPECT_FALSE (kit.getChildWithName (StateIds::Buses).isValid());
    }
}

// The group header carries its own sample and volume. Neither may show up: the sample adds no
// third layer, and the volume isn't handed down to the regions, so layer 0 has no "Volume" at all.
TEST (SfzImport, GroupModeKeepsRegionOrderAndIgnoresGroupOpcodes)
{
    KitFolder folder;
    const auto kit = importSfz (folder, "<group> volume=-6 sample=group.wav\n<region> sample=a.wav\n<region> sample=b.wav\n", true);
    ASSERT_EQ (padCount (kit), 1);
    EXPECT_EQ (sampleFile (layerOf (kit, 0, 0)), "a.wav");
    EXPECT_EQ (sampleFile (layerOf (kit, 0, 1)), "b.wav");
    EXPECT_FALSE (layerOf (kit, 0, 0).hasProperty ("Volume"));
}

// Checks the three texts derived from one sample opcode: the path relative to the SFZ file's
// folder, the absolute path and the pad name.
TEST (SfzImport, SamplePathsAndNames)
{
    struct PathCase { const char* sample; juce::String sampleFile, sampleFileAbsolute, name; };
    KitFolder folder;

    // Backslashes become slashes, and "..\\drums\\kick.wav" leaves "drums" and re-enters it, which
    // shortens to "kick.wav". A drive letter or leading slash keeps the path absolute. Extensions
    // are normalised: ".aif" to ".aiff", capitals to lower case, and ".mp3" to a bare dot. The
    // name stops at the first dot, so "a.b.wav" is called "a". Spaces belong to the path until the
    // next opcode or a "//" comment.
    for (const auto& c : { PathCase { "..\\drums\\kick.wav", "kick.wav", folder.path ("drums/kick.wav"), "kick" },
                           PathCase { "../other/kick.wav", "../other/kick.wav", folder.path ("other/kick.wav"), "kick" },
                           PathCase { "./sub/tom.wav", "sub/tom.wav", folder.path ("drums/sub/tom.wav"), "tom" },
                           PathCase { "D:\\kits\\snare.wav", "D:/kits/snare.wav", "D:/kits/snare.wav", "snare" },
                           PathCase { "drums/hat.wav", "drums/hat.wav", folder.path ("drums/drums/hat.wav"), "hat" },
                           PathCase { "snare.aif", "snare.aiff", folder.path ("drums/snare.aiff"), "snare" },
                           PathCase { "loop.mp3", "loop.", folder.path ("drums/loop."), "loop" },
                           PathCase { "Kick.WAV", "Kick.wav", folder.path ("drums/Kick.wav"), "Kick" },
                           PathCase { "a.b.wav", "a.b.wav", folder.path ("drums/a.b.wav"), "a" },
                           PathCase { "crash.flac", "crash.flac", folder.path ("drums/crash.flac"), "crash" },
                           PathCase { "ride.OGG", "ride.ogg", folder.path ("drums/ride.ogg"), "ride" },
                           PathCase { "Kick 01.wav volume=-3", "Kick 01.wav", folder.path ("drums/Kick 01.wav"), "Kick 01" },
                           PathCase { "hat.wav // closed", "hat.wav", folder.path ("drums/hat.wav"), "hat" },
                           PathCase { "/abs/clap.wav", "/abs/clap.wav", "/abs/clap.wav", "clap" } })
    {
        SCOPED_TRACE (c.sample);
        const auto kit = importSfz (folder, "<region> sample=" + juce::String (c.sample) + "\n");
        ASSERT_EQ (padCount (kit), 1);
        const auto layer = layerOf (kit, 0, 0);
        EXPECT_EQ (sampleFile (layer), c.sampleFile);
        EXPECT_EQ (layer.getProperty (StateIds::SampleFileAbsolute).toString(), c.sampleFileAbsolute);
        EXPECT_EQ (padOf (kit, 0).getProperty (StateIds::PadName).toString(), c.name);
    }
}

// Covers scaling, limits and opcode matching. Volume is held between -100 and 12, pan is divided
// by 100, and velocities by 127, so lovel=64 gives 64 / 127 = 0.503937 and lovel=300 is limited to
// 1.
TEST (SfzImport, OpcodeValues)
{
    struct ValueCase { const char* region; const char* key; double expected; };
    KitFolder folder;

    for (const auto& c : { ValueCase { "sample=a.wav volume=-3.5", "Volume", -3.5 },
                           ValueCase { "sample=a.wav volume=20", "Volume", 12.0 },
                           ValueCase { "sample=a.wav volume=-200", "Volume", -100.0 },
                           ValueCase { "sample=a.wav volume=loud", "Volume", 0.0 },
                           ValueCase { "sample=a.wav pan=-50", "Pan", -0.5 },
                           ValueCase { "sample=a.wav pan=150", "Pan", 1.0 },        // limited to the pan range
                           ValueCase { "sample=a.wav lovel=64 hivel=127", "VelocityMin", 0.503937 },
                           ValueCase { "sample=a.wav lovel=64 hivel=127", "VelocityMax", 1.0 },
                           ValueCase { "sample=a.wav lovel=300", "VelocityMin", 1.0 },
                           ValueCase { "sample=a.wav amp_velcurve_64=1 group_volume=-4", "Volume", -4.0 },   // tail of a longer opcode
                           ValueCase { "sample=a.wav\r\nVOLUME=-2", "Volume", -2.0 } })
    {
        SCOPED_TRACE (c.region);
        // The opcodes follow the header with no space between, so the parser must not depend on
        // one.
        const auto layer = layerOf (importSfz (folder, "<region>" + juce::String (c.region) + "\n"), 0, 0);
        // Presence is checked apart from the value: "volume=loud" has to store a real 0, which is
        // different from storing no volume.
        ASSERT_TRUE (layer.hasProperty (c.key));
        EXPECT_NEAR (number (layer, c.key), c.expected, 1.0e-6);
    }
}

// A velocity range on a layer switches "VelPlusMode" on for the pad that holds it. Pads without a
// range get neither the switch nor velocity limits, so the properties stay absent instead of
// holding defaults.
TEST (SfzImport, VelocityRangeTurnsVelocityPlusOnItsPad)
{
    KitFolder folder;
    // The last region ends the text right after "volume=", with no line break, so this also covers
    // an opcode cut off by the end of the file.
    const auto kit = importSfz (folder, "<region> sample=a.wav lovel=64 hivel=127\n<region> sample=b.wav\n<region> sample=c.wav volume=");
    EXPECT_TRUE ((bool) padOf (kit, 0).getProperty ("VelPlusMode"));
    EXPECT_FALSE (padOf (kit, 1).hasProperty ("VelPlusMode"));
    EXPECT_FALSE (layerOf (kit, 1, 0).hasProperty ("VelocityMin"));

    // An opcode with nothing after it counts as absent.
    EXPECT_FALSE (layerOf (kit, 2, 0).hasProperty ("Volume"));
}

// In region mode a group header doesn't end the region in front of it. The -6 written for the
// second group therefore lands on a.wav, and b.wav gets no volume.
TEST (SfzImport, GroupTextFallsIntoTheRegionBeforeItInRegionMode)
{
    KitFolder folder;
    const auto kit = importSfz (folder, "<region> sample=a.wav\n<group> volume=-6\n<region> sample=b.wav\n");
    ASSERT_EQ (padCount (kit), 2);
    EXPECT_EQ (number (layerOf (kit, 0, 0), "Volume"), -6.0);
    EXPECT_FALSE (layerOf (kit, 1, 0).hasProperty ("Volume"));
}

// One text is imported both ways, with headers and directives that must produce no pads of their
// own, opcodes spread over several lines, and both comment styles.
TEST (SfzImport, RealWorldFileWithCommentsDefinesAndCrlf)
{
    KitFolder folder;
    const juce::String text = "// Drum kit exported by some editor\r\n"
                              "#define $KICK 36\r\n"
                              "#include \"other.sfz\"\r\n"
                              "<control> default_path=samples/\r\n"
                              "<global> ampeg_release=0.3\r\n"
                              "<master> volume=-1\r\n"
                              "<group> key=$KICK /* a block comment */\r\n"
                              "<region> sample=kick_soft.wav lovel=1 hivel=63 amp_veltrack=100\r\n"
                              "<region>\r\n  sample=kick_hard.wav\r\n  lovel=64\r\n  hivel=127\r\n\r\n"
                              "<curve> curve_index=1 v000=0 v127=1\r\n"
                              "<effect> type=reverb\r\n"
                              "<group> key=38\r\n"
                              "<region> sample=snare.wav pan=-20 // panned\r\n";

    const auto regionsKit = importSfz (folder, text, false);
    // Three regions, three pads: the curve and effect headers after the second region add none.
    // The sample names are expected without the default_path in front.
    ASSERT_EQ (padCount (regionsKit), 3);
    EXPECT_EQ (sampleFile (layerOf (regionsKit, 0, 0)), "kick_soft.wav");
    EXPECT_NEAR (number (layerOf (regionsKit, 0, 0), "VelocityMax"), 63.0 / 127.0, 1.0e-6);
    EXPECT_EQ (sampleFile (layerOf (regionsKit, 1, 0)), "kick_hard.wav");
    EXPECT_NEAR (number (layerOf (regionsKit, 1, 0), "VelocityMin"), 64.0 / 127.0, 1.0e-6);
    EXPECT_EQ (sampleFile (layerOf (regionsKit, 2, 0)), "snare.wav");
    // The trailing comment must not disturb the number: -20 / 100 = -0.2.
    EXPECT_NEAR (number (layerOf (regionsKit, 2, 0), "Pan"), -0.2, 1.0e-6);

    const auto groupsKit = importSfz (folder, text, true);
    // The control, global and master headers come before the first group and make no pad, leaving
    // two groups with two layers and one layer.
    ASSERT_EQ (padCount (groupsKit), 2);
    EXPECT_EQ (padOf (groupsKit, 0).getNumChildren(), 2);
    EXPECT_EQ (padOf (groupsKit, 1).getNumChildren(), 1);
    EXPECT_EQ (padOf (groupsKit, 0).getProperty (StateIds::PadName).toString(), "kick_soft");
}

// An import that finds no region with a sample returns an invalid tree, not an empty kit. A sample
// on a group header alone doesn't count, nor does "sample=" with nothing after it.
TEST (SfzImport, FilesWithoutUsableRegionsFail)
{
    KitFolder folder;

    for (const auto& text : { juce::String(), juce::String ("no headers at all"), juce::String ("<region>\n<region> volume=3\n"),
                              juce::String ("<group> sample=a.wav\n"), juce::String ("<region> sample=\n") })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (importSfz (folder, text).isValid());
    }

    // The text in front of the first region is never used.
    EXPECT_FALSE (importSfz (folder, "sample=a.wav\n<region>\n").isValid());
}

// Calls the region parser without the file around it. It returns false without a sample and must
// then leave the layer untouched, even though a valid volume was there to read. The same layer is
// reused for the successful call.
TEST (SfzImport, ParseRegionDirectly)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::ValueTree layer (StateIds::Layer);
    EXPECT_FALSE (SfzKitImport::parseSfzRegion (layer, " volume=2 ", folder));
    EXPECT_EQ (layer.getNumProperties(), 0);

    EXPECT_TRUE (SfzKitImport::parseSfzRegion (layer, "sample=x.wav", folder));
    EXPECT_EQ (layer.getProperty ("txt").toString(), "x");
}
