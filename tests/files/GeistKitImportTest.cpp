// Geist ".geistkit" kits converted into today's kit tree.
#include "KitImportTestSupport.h"

using namespace kit_import_test;

namespace
{
    // Wraps the given pad elements in a root element, writes them under the test folder and
    // returns the converted tree. The name may hold a subfolder: "Kits/Rock.geistkit" puts the kit
    // one level down, and the path and marker tests depend on that because relative sample paths
    // are resolved from the kit's place on disk.
    juce::ValueTree importPads (KitFolder& folder, const juce::String& pads, const juce::String& name = "kit.geistkit")
    {
        return folder.import (KitImporter::geistKit, folder.write (name, "<?xml version=\"1.0\"?><GeistKit>" + pads + "</GeistKit>"));
    }
}

// Ten pads go in and 64 must come out, so code that indexes pads up to 63 can rely on the tree's
// shape whatever the kit holds. Index 9 is the last pad with data, index 10 the first made from
// defaults.
TEST (GeistKitImport, AlwaysGives64PadsWithDefaultsBeyondTheLast)
{
    KitFolder folder;
    juce::String pads;

    for (int i = 0; i < 10; ++i)
        pads << "<Pad Gain=\"0.5\"><Layer/></Pad>";

    const auto kit = importPads (folder, pads);
    ASSERT_EQ (kit.getChildWithName (StateIds::Pads).getNumChildren(), 64);
    // Gain is a linear factor and Volume is in decibels: 20 * log10 (0.5) = -6.0206.
    EXPECT_NEAR (number (padOf (kit, 9), "Volume"), -6.0206, 1.0e-4);
    // A pad with a layer points at its first one. The empty pads below must lack this property
    // altogether, which is different from holding 0.
    EXPECT_EQ ((int) padOf (kit, 9).getProperty (StateIds::LayerIndex), 0);

    for (int p = 10; p < 64; ++p)
    {
        SCOPED_TRACE (p);
        const auto pad = padOf (kit, p);
        EXPECT_EQ (pad.getProperty (StateIds::PadName).toString(), "");
        EXPECT_FALSE ((bool) pad.getProperty ("Mute"));
        EXPECT_FALSE ((bool) pad.getProperty ("Solo"));
        EXPECT_EQ (number (pad, "VelToAmp"), 1.0);
        EXPECT_EQ (number (pad, "Volume"), 0.0);
        EXPECT_EQ (number (pad, "Pan"), 0.0);
        EXPECT_EQ (number (pad, "Pitch"), 0.0);
        // 4 is also what "Velocity split" maps to in the next test, so a pad without a mode acts
        // like one that asks for velocity layers.
        EXPECT_EQ ((int) pad.getProperty (StateIds::LayerMode), 4);
        EXPECT_FALSE (pad.hasProperty (StateIds::LayerIndex));
        EXPECT_EQ (pad.getNumChildren(), 0);
    }

    // Any XML is a Geist kit; non-XML is not.
    EXPECT_TRUE (folder.import (KitImporter::geistKit, folder.write ("a.geistkit", "<Whatever/>")).isValid());
    EXPECT_FALSE (folder.import (KitImporter::geistKit, folder.write ("b.geistkit", "not xml at all")).isValid());
}

TEST (GeistKitImport, PadValuesMapToTodaysUnits)
{
    // The attributes are pasted into a single Pad element and the key is read back from pad 0 as a
    // number, so a flag is compared as 1.0 or 0.0.
    struct PadCase { const char* attributes; const char* key; double expected; };
    KitFolder folder;

    // Pitch is centred on 0.5 and spans 24: 0.75 gives (0.75 - 0.5) * 24 = 6. The result is
    // rounded to a whole number, with halves going to the even neighbour. The limit is 24, wider
    // than the 12 that an input of 1 reaches, so only out-of-range input such as 1e300 meets it.
    // Gain 0 has no finite decibel value and ends at the floor of -100. Flags ignore case and
    // surrounding spaces, and a nonzero number such as -2 counts as true. Mode names do respect
    // case: "random" is not recognised and falls back to 4.
    for (const auto& c : { PadCase { "Pitch=\"0.5\"", "Pitch", 0.0 },
                           PadCase { "Pitch=\"0.75\"", "Pitch", 6.0 },
                           PadCase { "Pitch=\"0\"", "Pitch", -12.0 },
                           PadCase { "Pitch=\"1\"", "Pitch", 12.0 },
                           PadCase { "Pitch=\"0.5625\"", "Pitch", 2.0 },          // 1.5 rounds to even
                           PadCase { "Pitch=\"0.0625\"", "Pitch", -10.0 },         // -10.5 rounds to even
                           PadCase { "Pitch=\"1e300\"", "Pitch", 24.0 },
                           PadCase { "Gain=\"0\"", "Volume", -100.0 },
                           PadCase { "Gain=\"2\"", "Volume", 6.0206 },
                           PadCase { "Pan=\"0\"", "Pan", -1.0 },
                           PadCase { "V2A=\"0.25\"", "VelToAmp", 0.25 },
                           PadCase { "Mute=\"1\"", "Mute", 1.0 },
                           PadCase { "Mute=\" Yes \"", "Mute", 1.0 },
                           PadCase { "Mute=\"TRUE\"", "Mute", 1.0 },
                           PadCase { "Mute=\"0\"", "Mute", 0.0 },
                           PadCase { "Solo=\"-2\"", "Solo", 1.0 },
                           PadCase { "PadMode=\"Round robin\"", "LayerMode", 1.0 },
                           PadCase { "PadMode=\"Round robin reset\"", "LayerMode", 1.0 },
                           PadCase { "PadMode=\"Random\"", "LayerMode", 2.0 },
                           PadCase { "PadMode=\"Velocity split\"", "LayerMode", 4.0 },
                           PadCase { "PadMode=\"Velocity split\"", "VelPlusMode", 1.0 },
                           PadCase { "PadMode=\"random\"", "LayerMode", 4.0 } })
    {
        SCOPED_TRACE (c.attributes);
        // The expected decibel values are written to four places, hence the tolerance. It is still
        // far too small to hide a pitch rounded the wrong way.
        EXPECT_NEAR (number (padOf (importPads (folder, "<Pad " + juce::String (c.attributes) + "/>"), 0), c.key), c.expected, 1.0e-4);
    }
}

// Three sources can name a pad, from weakest to strongest: the name attribute, a Param child
// called PadName, and a FixedString child that carries a PadName attribute. Each pad here adds a
// stronger source to the one before, and the fourth holds FixedString entries that must not count.
TEST (GeistKitImport, PadNameRules)
{
    KitFolder folder;
    const auto kit = importPads (folder,
        "<Pad name=\"Own\"/>"
        "<Pad name=\"Own\"><Param name=\"PadName\" string=\"Child\"/></Pad>"
        "<Pad name=\"Own\"><Param name=\"PadName\" string=\"Child\"/><FixedString PadName=\"\" string=\"Custom\"/>"
        "<FixedString PadName=\"\" string=\"Last\"/></Pad>"
        "<Pad name=\"Own\"><FixedString PadName=\"\" string=\"\"/><FixedString string=\"NoKey\"/></Pad>");

    EXPECT_EQ (padOf (kit, 0).getProperty (StateIds::PadName).toString(), "Own");
    EXPECT_EQ (padOf (kit, 1).getProperty (StateIds::PadName).toString(), "Child");
    // With two valid FixedString entries the later one wins, over the Param child as well.
    EXPECT_EQ (padOf (kit, 2).getProperty (StateIds::PadName).toString(), "Last");
    // Only a name taken from a FixedString marks the pad as custom named.
    EXPECT_TRUE ((bool) padOf (kit, 2).getProperty (StateIds::IsCustomName));
    // Neither entry of this pad counts: one has an empty string, the other lacks the PadName
    // attribute. The pad keeps its own name and, as checked next, gets no custom flag at all.
    EXPECT_EQ (padOf (kit, 3).getProperty (StateIds::PadName).toString(), "Own");
    EXPECT_FALSE (padOf (kit, 3).hasProperty (StateIds::IsCustomName));
}

TEST (GeistKitImport, LayerValues)
{
    struct LayerCase { const char* attributes; const char* key; double expected; };
    KitFolder folder;

    // Both tunes feed one Pitch value. Coarse at its centre with fine at 0.25 gives -0.5, so a
    // layer keeps fractions where a pad rounds them. Absent tunes count as centred and give 0. Of
    // the three phase positions only -1 inverts; 0 does not.
    for (const auto& c : { LayerCase { "CoarseTune=\"1\" FineTune=\"1\"", "Pitch", 12.0 },
                           LayerCase { "CoarseTune=\"0.5\" FineTune=\"0.25\"", "Pitch", -0.5 },
                           LayerCase { "", "Pitch", 0.0 },
                           LayerCase { "PhasePosition=\"-1\"", "IsPhaseInvert", 1.0 },
                           LayerCase { "PhasePosition=\"0\"", "IsPhaseInvert", 0.0 },
                           LayerCase { "PhasePosition=\"1\"", "IsPhaseInvert", 0.0 },
                           LayerCase { "LayerGain=\"0.5\"", "Volume", -6.0206 },
                           LayerCase { "LayerPan=\"1\"", "Pan", 1.0 },
                           LayerCase { "IsReversed=\"1\"", "IsReverse", 1.0 },
                           LayerCase { "Mute=\"yes\"", "Mute", 1.0 } })
    {
        SCOPED_TRACE (c.attributes);
        const auto kit = importPads (folder, "<Pad><Layer " + juce::String (c.attributes) + "/></Pad>");
        EXPECT_NEAR (number (layerOf (kit, 0, 0), c.key), c.expected, 1.0e-4);
    }
}

// Turn values are divided by 127 to give a range from 0 to 1: LowTurn 64 becomes 64 / 127 =
// 0.503937 and HighTurn 127 becomes 1.
TEST (GeistKitImport, VelocitySplitLastOneWins)
{
    KitFolder folder;
    const auto kit = importPads (folder, "<Pad><Layer><LayerVelocitySplit LowTurn=\"64\" HighTurn=\"127\"/></Layer>"
                                         "<Layer/>"
                                         "<Layer><LayerVelocitySplit LowTurn=\"1\"/><LayerVelocitySplit LowTurn=\"10\" HighTurn=\"300\"/></Layer></Pad>");
    EXPECT_NEAR (number (layerOf (kit, 0, 0), "VelocityMin"), 0.503937, 1.0e-6);
    EXPECT_NEAR (number (layerOf (kit, 0, 0), "VelocityMax"), 1.0, 1.0e-9);
    // A layer without a split gets no velocity properties, rather than a written full range.
    EXPECT_FALSE (layerOf (kit, 0, 1).hasProperty ("VelocityMin"));
    EXPECT_FALSE (layerOf (kit, 0, 1).hasProperty ("VelocityMax"));
    // The last split child decides. Had the first one been used, the minimum would be 1 / 127,
    // about 0.0079.
    EXPECT_NEAR (number (layerOf (kit, 0, 2), "VelocityMin"), 10.0 / 127.0, 1.0e-6);
    // 300 / 127 is about 2.36, so the maximum is limited to exactly 1.
    EXPECT_EQ (number (layerOf (kit, 0, 2), "VelocityMax"), 1.0);
}

TEST (GeistKitImport, SamplePathsResolveBesideTheKit)
{
    struct PathCase { const char* stored; juce::String sampleFile, sampleFileAbsolute; };
    KitFolder folder;
    const auto kitsFolder = folder.folder.getChildFile ("Kits");

    // None of these samples exist on disk, so the cases show the path chosen when nothing is
    // found. The tag matches in either case, backslashes become slashes, and a "../" right after
    // the tag is dropped, which leaves the path inside the kit's folder. A drive path fills both
    // keys unchanged apart from its slashes, and an empty path leaves both empty.
    for (const auto& c : { PathCase { "[RELATIVE]../Samples/kick.wav", "Samples/kick.wav", folder.path ("Kits/Samples/kick.wav") },
                           PathCase { "[relative]..\\Samples\\kick.wav", "Samples/kick.wav", folder.path ("Kits/Samples/kick.wav") },
                           PathCase { "[RELATIVE]Samples/kick.wav", "Samples/kick.wav", folder.path ("Kits/Samples/kick.wav") },
                           PathCase { "C:\\Samples\\snare.wav", "C:/Samples/snare.wav", "C:/Samples/snare.wav" },
                           PathCase { "Loose/hat.wav", "Loose/hat.wav", folder.path ("Kits/Loose/hat.wav") },
                           PathCase { "", "", "" } })
    {
        SCOPED_TRACE (c.stored);
        const auto kit = importPads (folder, "<Pad><Layer AudioFileName=\"" + juce::String (c.stored) + "\"/></Pad>", "Kits/Rock.geistkit");
        const auto layer = layerOf (kit, 0, 0);
        EXPECT_EQ (layer.getProperty (StateIds::SampleFile).toString(), c.sampleFile);
        EXPECT_EQ (layer.getProperty (StateIds::SampleFileAbsolute).toString(), c.sampleFileAbsolute);

        // Both keys name the same file, seen from the kit's folder.
        if (c.sampleFile.isNotEmpty() && ! c.sampleFile.startsWith ("C:"))
        {
            EXPECT_EQ (kitsFolder.getChildFile (c.sampleFile).getFullPathName(), c.sampleFileAbsolute);
        }
    }

    // A "[RELATIVE]../" sample that exists one level up, where the kit's folder would put it, is found there.
    folder.writeSample ("Samples/crash.wav", 100);
    // The stored form is the same as in the first case above, but this time the file is on disk
    // before the import. That alone moves the result from Kits/Samples to the Samples folder
    // beside Kits.
    const auto kit = importPads (folder, "<Pad><Layer AudioFileName=\"[RELATIVE]../Samples/crash.wav\"/></Pad>", "Kits/Rock.geistkit");
    EXPECT_EQ (layerOf (kit, 0, 0).getProperty (StateIds::SampleFileAbsolute).toString(), folder.path ("Samples/crash.wav"));
    // The relative key keeps its "../" here, since without it the path would lead to a different
    // place from the absolute one.
    EXPECT_EQ (layerOf (kit, 0, 0).getProperty (StateIds::SampleFile).toString(), "../Samples/crash.wav");
}

TEST (GeistKitImport, StartAndEndPointsBecomeMarkers)
{
    struct MarkerCase { const char* attributes; bool written; double start, end; };
    KitFolder folder;
    // The sample has to exist before the import, as markers are only written for a file that can
    // be found. At 44100 samples per second its 88200 samples last 2 seconds, the upper limit for
    // the markers below.
    folder.writeSample ("Kits/Samples/kick.wav", 88200);

    // Positions in samples become seconds: 44100 gives 1.0 and 22050 gives 0.5. An end of 132300
    // is cut to 2.0. Without SampleLength the end falls back to the start, 1.0. A negative start
    // becomes 0, and a start far too large for an integer stops at 2.0. In that last case the end
    // of 5 is raised to the start, so the end never comes before it.
    for (const auto& c : { MarkerCase { "StartSample=\"44100\" EndSample=\"132300\" SampleLength=\"88200\"", true, 1.0, 2.0 },
                           MarkerCase { "StartSample=\"44100\" EndSample=\"132300\"", true, 1.0, 1.0 },
                           MarkerCase { "StartSample=\"-5\" EndSample=\"22050\" SampleLength=\"88200\"", true, 0.0, 0.5 },
                           MarkerCase { "StartSample=\"999999999999999999999\" EndSample=\"5\" SampleLength=\"5\"", true, 2.0, 2.0 } })
    {
        SCOPED_TRACE (c.attributes);
        const auto kit = importPads (folder, "<Pad><Layer AudioFileName=\"[RELATIVE]../Samples/kick.wav\">"
                                             "<Param name=\"StartEndMarkers\" " + juce::String (c.attributes) + "/></Layer></Pad>",
                                     "Kits/Rock.geistkit");
        const auto layer = layerOf (kit, 0, 0);
        ASSERT_EQ (layer.hasProperty (StateIds::SampleStartMarker), c.written);
        EXPECT_NEAR (number (layer, StateIds::SampleStartMarker), c.start, 1.0e-9);
        EXPECT_NEAR (number (layer, StateIds::SampleEndMarker), c.end, 1.0e-9);
        // Markers are plain properties of the layer and must not bring an envelope child with
        // them.
        EXPECT_FALSE (layer.getChildWithName (StateIds::LayerEnv).isValid());
    }

    // Without the child, or with a missing sample, no marker is written.
    const auto kit = importPads (folder, "<Pad><Layer AudioFileName=\"[RELATIVE]../Samples/kick.wav\"/>"
                                         "<Layer AudioFileName=\"missing.wav\"><Param name=\"StartEndMarkers\" StartSample=\"1\"/></Layer></Pad>",
                                 "Kits/Rock.geistkit");
    EXPECT_FALSE (layerOf (kit, 0, 0).hasProperty (StateIds::SampleStartMarker));
    EXPECT_FALSE (layerOf (kit, 0, 1).hasProperty (StateIds::SampleStartMarker));
}

// Twenty layers go in and the first sixteen are kept; the extra ones are dropped without failing
// the import.
TEST (GeistKitImport, ManyLayersStopAtWhatAPadPlays)
{
    KitFolder folder;
    juce::String layers;

    // The gains rise from 1 to 20, so a first child at 0 dB shows that the list is cut at its end
    // and not at its start.
    for (int i = 0; i < 20; ++i)
        layers << "<Layer LayerGain=\"" << (i + 1) << "\"/>";

    const auto pad = padOf (importPads (folder, "<Pad>" + layers + "</Pad>"), 0);
    ASSERT_EQ (pad.getNumChildren(), 16);
    EXPECT_EQ (number (pad.getChild (0), "Volume"), 0.0);
    EXPECT_EQ (number (pad.getChild (15), "Volume"), 12.0);     // 24 dB is beyond the layer's range
}
