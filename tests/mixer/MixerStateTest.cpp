/*
 * Checks how the mixer's buses and sends are saved to a ValueTree, reset and loaded again. State
 * lives in two places: host parameters, reached with rig.set and rig.get, and properties kept on
 * the bus and send trees, such as Output and FilterMode. A save can gather both or the trees
 * alone, and a load writes both back, clamping parameter values and filling in defaults for absent
 * keys. Children are matched to buses and sends by position. The last test covers how tree edits
 * flag the project as changed.
 */
#include "tests/mixer/MixerRig.h"

TEST (MixerState, BusesRoundTripThroughTheSavedTree)
{
    MixerRig rig;
    rig.set ("VolumeBus0", -12.0f);
    rig.set ("PanBus2", 0.25f);
    rig.set ("FilterIsOnBus3", 1.0f);
    rig.set ("FilterCutBus3", 2500.0f);
    rig.set ("CompRatioBus4", 4.0f);
    rig.mixer.getBus (2).getBusTree().setProperty (StateIds::Output, 7, nullptr);
    rig.mixer.getBus (3).getBusTree().setProperty (StateIds::FilterMode, 10, nullptr);

    juce::ValueTree saved;
    // Passing true adds the parameter values to the trees. Inside a child the bus suffix is
    // dropped, so FilterCutBus3 is stored as FilterCut in child 3 and the position alone tells
    // which bus it belongs to.
    rig.mixer.getBusesState (saved, true);
    ASSERT_TRUE (saved.hasType (StateIds::Buses));
    ASSERT_EQ (saved.getNumChildren(), 5);
    EXPECT_TRUE (saved.getChild (3).hasType (StateIds::Bus));
    EXPECT_NEAR ((float) saved.getChild (3).getProperty ("FilterCut"), 2500.0f, 0.5f);
    EXPECT_EQ ((int) saved.getChild (3).getProperty ("FilterIsOn"), 1);

    // Resetting between save and load proves that the values checked afterwards come from the
    // saved tree and are not left over. It also requires the saved tree to be independent of the
    // live ones, or the reset would wipe it too.
    rig.mixer.resetBusesToDefault();
    EXPECT_FLOAT_EQ (rig.get ("VolumeBus0"), 0.0f);
    EXPECT_FLOAT_EQ (rig.get ("FilterCutBus3"), 1000.0f);
    EXPECT_EQ (rig.mixer.getBus (2).getOutputRouting(), 0);

    rig.mixer.loadBusesState (saved);
    EXPECT_NEAR (rig.get ("VolumeBus0"), -12.0f, 0.01f);
    EXPECT_NEAR (rig.get ("PanBus2"), 0.25f, 0.001f);
    EXPECT_FLOAT_EQ (rig.get ("FilterIsOnBus3"), 1.0f);
    EXPECT_NEAR (rig.get ("FilterCutBus3"), 2500.0f, 0.5f);
    EXPECT_NEAR (rig.get ("CompRatioBus4"), 4.0f, 0.001f);
    EXPECT_EQ (rig.mixer.getBus (2).getOutputRouting(), 7);
    EXPECT_EQ ((int) rig.mixer.getBus (3).getBusTree().getProperty (StateIds::FilterMode), 10);
}

TEST (MixerState, BusLoadClampsAndFillsDefaults)
{
    // Stored numbers are clamped to the parameter's range: a ratio of 50 becomes 20 and a pan of 3
    // becomes 1. Text that is no number converts to 0, which the bit depth then raises to its
    // minimum of 1.
    struct BusCase { const char* property; juce::var stored; const char* parameterId; float expected; };

    for (auto c : { BusCase { "CompRatio", 50.0, "CompRatioBus1", 20.0f },
                    BusCase { "Volume", -500.0, "VolumeBus1", -100.0f },
                    BusCase { "Pan", 3.0, "PanBus1", 1.0f },
                    BusCase { "FilterCut", juce::var(), "FilterCutBus1", 1000.0f },   // absent: default
                    BusCase { "BitCrusherBits", "abc", "BitCrusherBitsBus1", 1.0f },   // no number reads 0
                    BusCase { "CompIsOn", true, "CompIsOnBus1", 1.0f } })
    {
        SCOPED_TRACE (c.property);
        MixerRig rig;
        // Moves the cutoff off its default of 1000, so that the case with an absent key can only
        // pass if the load writes the default.
        rig.set ("FilterCutBus1", 5000.0f);

        juce::ValueTree bus (StateIds::Bus);
        // A void case leaves the key out altogether, since setting a void value would still create
        // the property.
        if (! c.stored.isVoid())
            bus.setProperty (c.property, c.stored, nullptr);

        juce::ValueTree buses (StateIds::Buses);
        // Bus 0 gets an empty child as a placeholder, because the second child is the one that
        // loads into bus 1.
        buses.appendChild (juce::ValueTree (StateIds::Bus), nullptr);
        buses.appendChild (bus, nullptr);
        rig.mixer.loadBusesState (buses);

        EXPECT_NEAR (rig.get (c.parameterId), c.expected, 1.0e-3f);
    }
}

TEST (MixerState, BusOutputOutOfRangeIsKeptButClampedForRouting)
{
    MixerRig rig;
    juce::ValueTree bus (StateIds::Bus);
    bus.setProperty (StateIds::Output, 20, nullptr);
    juce::ValueTree buses (StateIds::Buses);
    buses.appendChild (juce::ValueTree (StateIds::Bus), nullptr);
    buses.appendChild (bus, nullptr);
    rig.mixer.loadBusesState (buses);

    // The tree keeps the raw 20 and the clamp to 16 is applied on reading the routing. Writing the
    // clamped value back would change what the next save stores.
    auto& loaded = rig.mixer.getBus (1);
    EXPECT_EQ (loaded.getOutputRouting(), 16);

    juce::ValueTree saved;
    loaded.getState (saved);
    EXPECT_EQ ((int) saved.getProperty (StateIds::Output), 20);
}

TEST (MixerState, ShortBusesTreeLeavesTheRestAlone)
{
    MixerRig rig;
    rig.set ("VolumeBus3", -3.0f);
    rig.set ("VolumeBus4", -4.0f);
    rig.set ("VolumeBus2", -2.0f);

    // Three children cover buses 0 to 2. An empty child still resets its bus to defaults, while a
    // missing child leaves its bus as it was, so buses 3 and 4 keep -3 and -4 dB.
    juce::ValueTree buses (StateIds::Buses);
    for (int i = 0; i < 3; ++i)
        buses.appendChild (juce::ValueTree (StateIds::Bus), nullptr);
    rig.mixer.loadBusesState (buses);

    EXPECT_FLOAT_EQ (rig.get ("VolumeBus2"), 0.0f);   // loaded: absent keys take defaults
    EXPECT_NEAR (rig.get ("VolumeBus3"), -3.0f, 0.01f);
    EXPECT_NEAR (rig.get ("VolumeBus4"), -4.0f, 0.01f);
}

TEST (MixerState, SendsRoundTripThroughTheSavedTree)
{
    MixerRig rig;
    // Graph belongs to the parent Sends tree and applies to both sends, whereas SendType and
    // Output sit on each send's own tree. A non-zero Graph means serial.
    rig.mixer.getSendsTree().setProperty (StateIds::Graph, 1, nullptr);
    rig.set ("SendIsOn1", 1.0f);
    rig.set ("DelayTimeSync1", 10.0f);
    rig.set ("ReverbSize0", 0.9f);
    rig.set ("DelayPPWidth0", 0.4f);
    rig.mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, 2, nullptr);
    rig.mixer.getSend (1).getSendTree().setProperty (StateIds::Output, 6, nullptr);

    juce::ValueTree saved;
    rig.mixer.getSendsState (saved, true);
    ASSERT_TRUE (saved.hasType (StateIds::Sends));
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_EQ ((int) saved.getProperty (StateIds::Graph), 1);
    EXPECT_EQ ((int) saved.getChild (1).getProperty (StateIds::Output), 6);

    rig.mixer.resetSendsToDefault();
    EXPECT_FALSE (rig.mixer.isSerial());
    EXPECT_FLOAT_EQ (rig.get ("ReverbSize0"), 0.6f);
    EXPECT_FLOAT_EQ (rig.get ("DelayTimeSync1"), 13.0f);
    EXPECT_EQ (rig.mixer.getSend (1).getSendType(), 0);

    rig.mixer.loadSendsState (saved);
    EXPECT_TRUE (rig.mixer.isSerial());
    EXPECT_FLOAT_EQ (rig.get ("SendIsOn1"), 1.0f);
    EXPECT_NEAR (rig.get ("DelayTimeSync1"), 10.0f, 1.0e-4f);
    EXPECT_NEAR (rig.get ("ReverbSize0"), 0.9f, 1.0e-4f);
    EXPECT_NEAR (rig.get ("DelayPPWidth0"), 0.4f, 1.0e-4f);
    EXPECT_EQ (rig.mixer.getSend (1).getSendType(), 2);
    EXPECT_EQ (rig.mixer.getSend (1).getOutputBus(), 6);
}

TEST (MixerState, HostFormWithoutParametersHoldsOnlyTheTrees)
{
    MixerRig rig;
    juce::ValueTree sends, buses;
    // With false the parameter values are left out. The tree properties are written even though
    // this test sets none of them, so adding a new tree-only property changes the counts below.
    rig.mixer.getSendsState (sends, false);
    rig.mixer.getBusesState (buses, false);

    EXPECT_EQ (sends.getChild (0).getNumProperties(), 2);   // "SendType", "Output"
    EXPECT_EQ (buses.getChild (4).getNumProperties(), 4);   // "Output" and the three selectors
}

TEST (MixerState, SendLoadFillsDefaultsAndReadsGraph)
{
    // An absent Graph reads as parallel, and 2 shows that serial does not depend on the value
    // being exactly 1.
    struct GraphCase { juce::var graph; bool serial; };

    for (auto c : { GraphCase { juce::var(), false }, GraphCase { 0, false }, GraphCase { 2, true } })
    {
        MixerRig rig;
        // Both parameters start away from their defaults and are absent from the tree below, so
        // the load itself has to bring them back to 0.8 and off.
        rig.set ("ReverbWidth0", 0.1f);
        rig.set ("SendIsOn0", 1.0f);

        juce::ValueTree send (StateIds::Send);
        send.setProperty (StateIds::SendType, 1, nullptr);
        send.setProperty (StateIds::Output, 2, nullptr);
        send.setProperty ("DelayFeedback", 50.0, nullptr);   // beyond 0 dB: clamped

        juce::ValueTree sends (StateIds::Sends);
        if (! c.graph.isVoid())
            sends.setProperty (StateIds::Graph, c.graph, nullptr);
        sends.appendChild (send, nullptr);
        rig.mixer.loadSendsState (sends);

        EXPECT_EQ (rig.mixer.isSerial(), c.serial);
        EXPECT_FLOAT_EQ (rig.get ("ReverbWidth0"), 0.8f);
        EXPECT_FLOAT_EQ (rig.get ("SendIsOn0"), 0.0f);
        EXPECT_FLOAT_EQ (rig.get ("DelayFeedback0"), 0.0f);
        EXPECT_EQ (rig.mixer.getSend (0).getSendType(), 1);
    }
}

TEST (MixerState, TreeChangesMarkTheProjectUnlessAKitLoads)
{
    for (bool kitLoading : { false, true })
    {
        SCOPED_TRACE (kitLoading);
        MixerRig rig;

        // The flag is cleared before each change, so one edit cannot pass on the strength of an
        // earlier one. ValueTree notifies listeners only when a value really differs, so each
        // change passed in must write something other than the current value.
        auto expectFlag = [&] (auto&& change)
        {
            rig.appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
            rig.appState.setProperty (StateIds::stateKitLoading, kitLoading, nullptr);
            change();
            EXPECT_EQ ((bool) rig.appState.getProperty (StateIds::stateHiddenParamChanged), ! kitLoading);
        };

        expectFlag ([&] { rig.mixer.getSendsTree().setProperty (StateIds::Graph, 1, nullptr); });
        expectFlag ([&] { rig.mixer.getSend (0).getSendTree().setProperty (StateIds::Output, 4, nullptr); });
        expectFlag ([&] { rig.mixer.getBus (2).getBusTree().setProperty (StateIds::WaveShaperType, 3, nullptr); });
        // Loading a kit suppresses only the changed flag; the edit itself still takes effect in
        // both runs.
        EXPECT_TRUE (rig.mixer.isSerial());
    }
}
