// A pad's stored form: the "Pad" tree it writes (property order, parameter values by bare key,
// equaliser keys, "Layer" children with paths and checksums) and reads back (with every value
// range-checked), and the transfer and reset of its parameter set.
#include "pads/PadTestSupport.h"

// GoogleTest builds a new object of this fixture for each test, so each starts with its own
// processor and temporary folder from PadRig::SetUp, and nothing loaded by one test reaches the
// next.
class PadStateTest : public PadRig {};

namespace
{
    // Reads the names by index. A ValueTree keeps properties in the order they were first set, so
    // the result can be compared position by position with the order of writing.
    juce::StringArray propertyNames (const juce::ValueTree& tree)
    {
        juce::StringArray names;
        for (int i = 0; i < tree.getNumProperties(); ++i)
            names.add (tree.getPropertyName (i).toString());
        return names;
    }
}

TEST_F (PadStateTest, WrittenTreeHoldsPropertiesParametersEqualiserAndLayersInOrder)
{
    giveLayers (0, 2);
    juce::ValueTree stored (StateIds::Pad);
    // The third argument decides whether the parameter values go into the tree; with false, as for
    // `hostForm` below, "Volume" is absent.
    pad (0).writePadTree (stored, false, true);

    const juce::StringArray expected {
        "PadName", "IsCustomName", "PadColor", "VoiceMode", "PlayMode", "LayerMode", "LayerIndex", "Cut", "CutBy",
        "Trigger", "WaveShaperType", "FilterMode", "TransientCliperType", "VelocityCurveIsOn", "VelocityCurve", "Output" };
    auto names = propertyNames (stored);
    // 16 pad properties, 51 parameters and 16 equaliser keys make 83. The assertion stops the test
    // here, so the index arithmetic below runs only on a list of the right size.
    ASSERT_EQ (names.size(), 16 + 51 + 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (names[i], expected[i]) << i;
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ (names[16 + i], ParamKeys::padKeys[i]) << i;
    // The equaliser keys follow directly: 16 + 51 = 67 is the first and 67 + 15 = 82 the last of
    // the 83 names.
    EXPECT_EQ (names[16 + 51], "EqActive0");
    EXPECT_EQ (names[16 + 51 + 15], "EqWidth3");

    ASSERT_EQ (stored.getNumChildren(), 2);
    auto layer = stored.getChild (1);
    EXPECT_TRUE (layer.hasType (StateIds::Layer));
    const auto absolute = layer[StateIds::SampleFileAbsolute].toString();
    // Paths are stored with forward slashes on each platform, Windows included, where a full path
    // name has backslashes. The next check makes sure the converted path still opens the file.
    EXPECT_FALSE (absolute.containsChar ('\\'));
    EXPECT_TRUE (juce::File (absolute).existsAsFile());
    EXPECT_EQ (layer[StateIds::SampleFile].toString(), absolute);   // no kit file: the absolute path
    EXPECT_EQ (layer[StateIds::Checksum].toString().length(), 32);
    EXPECT_TRUE (layer.hasProperty ("Volume"));
    // The load index only ties a layer to an entry of the decoded sounds during one load. It means
    // nothing afterwards, so it must not reach the stored form.
    EXPECT_FALSE (layer.hasProperty (StateIds::sampleLoadIndex));

    juce::ValueTree hostForm (StateIds::Pad);
    pad (0).writePadTree (hostForm, false, false);
    EXPECT_FALSE (hostForm.hasProperty ("Volume"));
}

TEST_F (PadStateTest, RelativePathsFollowTheKitFolder)
{
    giveLayers (0, 1);
    // Nothing here creates the kit file; its path alone matters. The kit sits in `kits`, one level
    // below the samples, so the relative path has to climb once: "../layer0.wav".
    processor->settings.setLoadedKitFile (folder.getChildFile ("kits/funk.pulsekit"));
    juce::ValueTree stored (StateIds::Pad);
    pad (0).writePadTree (stored, false, false);
    EXPECT_EQ (stored.getChild (0)[StateIds::SampleFile].toString(), "../layer0.wav");
}

TEST_F (PadStateTest, HostileValuesAreRangeCheckedOnRead)
{
    std::vector<std::unique_ptr<LoadedSound>> sounds;
    // The helper gives the three layers the load indices 0, 1 and 2; the lines below then
    // overwrite good values with ones out of range.
    auto stored = padTreeWithLayers ({ sample ("a.wav"), sample ("b.wav"), sample ("c.wav") }, sounds);
    stored.setProperty (StateIds::LayerIndex, 7, nullptr);
    stored.setProperty (StateIds::LayerMode, 9, nullptr);
    stored.setProperty (StateIds::Cut, -5, nullptr);
    stored.setProperty (StateIds::CutBy, 40, nullptr);
    stored.setProperty (StateIds::Trigger, 99, nullptr);
    stored.setProperty (StateIds::VelocityCurve, std::numeric_limits<double>::quiet_NaN(), nullptr);
    stored.setProperty (StateIds::Output, 25, nullptr);
    stored.setProperty (StateIds::FilterMode, 1000, nullptr);
    stored.setProperty ("Volume", std::numeric_limits<double>::quiet_NaN(), nullptr);
    stored.setProperty ("Pan", 1.0e30, nullptr);
    stored.getChild (1).setProperty (StateIds::sampleLoadIndex, 99, nullptr);   // no such sound

    ASSERT_TRUE (pad (0).applyLoadedPadTree (stored, false, sounds));
    // The middle layer points at sound 99 of 3 and is dropped, while its neighbours still load.
    EXPECT_EQ (pad (0).getNumLayers(), 2);
    // The stored index 7 is limited to the last layer that did load: two layers, so 1. Limiting it
    // by the three children of the tree would give 2, past the end.
    EXPECT_EQ (pad (0).activeLayer.load(), 1);
    EXPECT_EQ ((int) pad (0).getPadTree()[StateIds::LayerIndex], 1);
    // The other integers go to the nearest end of their range: 9 becomes 4, -5 becomes 0, 40
    // becomes 16, 99 becomes 64 and 25 becomes 20.
    EXPECT_EQ (pad (0).layerMode.load(), 4);
    EXPECT_EQ (pad (0).cutGroup.load(), 0);
    EXPECT_EQ (pad (0).chokedBy.load(), 16);
    EXPECT_EQ (pad (0).linkedPad.load(), 64);
    EXPECT_EQ (pad (0).getOutput(), 20);
    // NaN has no nearest end, since comparisons with it are false, so a plain clamp can't be
    // relied on. The velocity curve and the volume come out as 0, while the finite 1.0e30 for
    // "Pan" is clamped to 1.
    EXPECT_FLOAT_EQ ((float) pad (0).getPadTree()[StateIds::VelocityCurve], 0.0f);
    EXPECT_FLOAT_EQ (pad (0).readParameter (ParamKeys::Volume), 0.0f);
    EXPECT_FLOAT_EQ (pad (0).readParameter (ParamKeys::Pan), 1.0f);

    // A stored -1 on a pad with layers still gives it a valid active layer.
    std::vector<std::unique_ptr<LoadedSound>> more;
    auto again = padTreeWithLayers ({ sample ("d.wav"), sample ("e.wav") }, more);
    again.setProperty (StateIds::LayerIndex, -1, nullptr);
    ASSERT_TRUE (pad (0).applyLoadedPadTree (again, false, more));
    // -1 is the active layer of a pad without layers, so it can't stand once two have loaded; the
    // first is chosen instead.
    EXPECT_EQ (pad (0).activeLayer.load(), 0);

    midi.addEvent (juce::MidiMessage::noteOn (1, pad (0).getMidiNote(), (juce::uint8) 127), 0);
    for (int i = 0; i < 4; ++i)
    {
        auto& block = runBlock (blockSize);
        // The note goes into the first block only. Without the clear it would start again in each
        // of the four blocks instead of playing on.
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < blockSize; ++s)
                ASSERT_TRUE (std::isfinite (block.getSample (ch, s)));
    }
}

TEST_F (PadStateTest, AtMostSixteenLayersLoadFromATree)
{
    juce::Array<juce::File> files;
    auto one = sample ("same.wav");
    // The same file is listed 20 times and decoded 20 times, so the limit is tested on separate
    // sounds; equal files are not merged into one layer.
    for (int i = 0; i < 20; ++i)
        files.add (one);
    std::vector<std::unique_ptr<LoadedSound>> sounds;
    auto stored = padTreeWithLayers (files, sounds);
    ASSERT_TRUE (pad (0).applyLoadedPadTree (stored, false, sounds));
    EXPECT_EQ (pad (0).getNumLayers(), 16);
    EXPECT_EQ (sounds[16] != nullptr, true);   // the seventeenth was never taken
}

TEST_F (PadStateTest, EmptyTreeGivesADefaultPad)
{
    giveLayers (0, 2);
    // A parameter's id is its key followed by the pad index, so this is the volume of pad 0. It is
    // moved off its default to show that a load also resets values the tree doesn't hold.
    setParameter ("Volume0", -6.0f);
    std::vector<std::unique_ptr<LoadedSound>> none;
    ASSERT_TRUE (pad (0).applyLoadedPadTree (juce::ValueTree (StateIds::Pad), false, none));
    EXPECT_EQ (pad (0).getNumLayers(), 0);
    EXPECT_EQ (pad (0).activeLayer.load(), -1);
    EXPECT_EQ (pad (0).getPadName(), "");
    EXPECT_FLOAT_EQ (pad (0).readParameter (ParamKeys::Volume), 0.0f);
    EXPECT_FALSE (pad (0).getEqualiser().isAnyBandActive());
}

TEST_F (PadStateTest, BusyPadRefusesALoadAndKeepsItsLayers)
{
    giveLayers (0, 2);
    pad (0).busy = true;
    std::vector<std::unique_ptr<LoadedSound>> none;
    // The refusal has to come before anything is changed: the empty tree would otherwise clear the
    // pad, as in the test above.
    EXPECT_FALSE (pad (0).applyLoadedPadTree (juce::ValueTree (StateIds::Pad), false, none));
    EXPECT_EQ (pad (0).getNumLayers(), 2);
    // The flag was set by hand with no load behind it, so the test itself has to clear it before
    // the fixture is torn down.
    pad (0).busy = false;
}

TEST_F (PadStateTest, ParametersTravelByBareKeyAndResetKeepsTheChosenGroup)
{
    // Read this id as key "PadSend1" plus pad 3, not as a send 13; the checks below read it back
    // through ParamKeys::PadSend1 on pad 3.
    setParameter ("PadSend13", -20.0f);
    setParameter ("Volume3", -6.0f);
    setParameter ("FilterCut3", 500.0f);
    setParameter ("Mute3", 1.0f);

    juce::ValueTree values ("spv");
    pad (3).writeParameters (values);
    EXPECT_EQ (values.getNumProperties(), 51);
    // The key carries no pad index, which is what lets pad 10 read the values written by pad 3.
    EXPECT_DOUBLE_EQ ((double) values["Volume"], -6.0);

    pad (10).readParameters (values);
    EXPECT_FLOAT_EQ (pad (10).readParameter (ParamKeys::Volume), -6.0f);
    EXPECT_TRUE (pad (10).readParameter (ParamKeys::Mute) >= 0.5f);

    setParameter ("PadSend13", -20.0f);
    // With true the send level survives while volume and filter return to 0 and 1000; with false,
    // further down, the send also goes back to its default of -100.
    pad (3).resetParameters (true);
    EXPECT_FLOAT_EQ (pad (3).readParameter (ParamKeys::Volume), 0.0f);
    EXPECT_FLOAT_EQ (pad (3).readParameter (ParamKeys::FilterCut), 1000.0f);
    EXPECT_NEAR (pad (3).readParameter (ParamKeys::PadSend1), -20.0f, 0.01f);
    pad (3).resetParameters (false);
    EXPECT_FLOAT_EQ (pad (3).readParameter (ParamKeys::PadSend1), -100.0f);
}

TEST_F (PadStateTest, LoadingAPadTreeReadsParametersUnlessTheStateIsRestored)
{
    std::vector<std::unique_ptr<LoadedSound>> none;
    juce::ValueTree stored (StateIds::Pad);
    stored.setProperty ("Volume", -9.0, nullptr);

    // The order matters: with true the stored -9 is ignored and the volume stays at 0. After a
    // load with false it would already be -9, and the check could no longer tell the two apart.
    ASSERT_TRUE (pad (8).applyLoadedPadTree (stored, true, none));
    EXPECT_FLOAT_EQ (pad (8).readParameter (ParamKeys::Volume), 0.0f);
    ASSERT_TRUE (pad (8).applyLoadedPadTree (stored, false, none));
    EXPECT_FLOAT_EQ (pad (8).readParameter (ParamKeys::Volume), -9.0f);
}

TEST_F (PadStateTest, WritingTwiceGivesTheSameTree)
{
    giveLayers (0, 3);
    juce::ValueTree a (StateIds::Pad), b (StateIds::Pad);
    pad (0).writePadTree (a, false, true);
    pad (0).writePadTree (b, false, true);
    EXPECT_TRUE (a.isEquivalentTo (b));
    // isEquivalentTo accepts properties in a different order, whereas the XML text lists them in
    // sequence, so this also pins the order.
    EXPECT_EQ (a.toXmlString(), b.toXmlString());
}
