// The host state block "FullStateTree": children and variables in order, identical bytes on
// repeated saves and after a restore, refusal of other versions, host-thread calls during a
// restore, missing samples, note names, hidden-change nudges, and processors created and
// destroyed with loads in flight.
#include <thread>
#include "pads/PadTestSupport.h"

class HostStateTest : public PadRig
{
protected:
    // Lets the hidden-change poll handle what earlier edits raised (its nudge changes the
    // host parameter "NotifyDAW", which is part of the state).
    static void settle() { pumpMessages (300); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    // Restores and waits until the pads have taken their samples.
    void restore (const juce::MemoryBlock& block)
    {
        audioStopped();
        processor->setStateInformation (block.getData(), (int) block.getSize());
        ASSERT_TRUE (waitFor ([this] { return ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
        pumpMessages (20);
    }
};

TEST_F (HostStateTest, StateHoldsItsNineChildrenAndVariablesInOrder)
{
    const auto block = save();
    auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
    ASSERT_TRUE (state.hasType (StateIds::FullStateTree));

    const juce::StringArray children { "MainApvts", "Pads", "Sends", "Buses", "Sequencer", "TriggerMap",
                                       "TriggerMap", "MidiCcMap", "StateVars" };
    ASSERT_EQ (state.getNumChildren(), children.size());
    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ (state.getChild (i).getType().toString(), children[i]) << i;
    EXPECT_EQ (state.getChild (1).getNumChildren(), 64);
    EXPECT_TRUE (state.getChild (5).isEquivalentTo (state.getChild (6)));

    const juce::StringArray vars { "WorkingDirPath", "loadedDrumKitPath", "ProjectDir", "LastUsedDirLoad",
                                   "LastUsedDirSave", "guiSizeHeight", "guiActiveSkin", "guiActivePattern",
                                   "ActiveTriggerMap", "Version" };
    auto stateVars = state.getChild (8);
    ASSERT_EQ (stateVars.getNumProperties(), vars.size());
    for (int i = 0; i < vars.size(); ++i)
        EXPECT_EQ (stateVars.getPropertyName (i).toString(), vars[i]) << i;
    EXPECT_EQ ((int) stateVars[StateIds::Version], 2000);

    // The pads of the host state carry no parameter values.
    EXPECT_FALSE (state.getChild (1).getChild (0).hasProperty ("Volume"));
}

TEST_F (HostStateTest, SavingTwiceGivesIdenticalBytes)
{
    giveLayers (0, 2);
    giveLayers (5, 1);
    settle();
    EXPECT_EQ (save(), save());
}

TEST_F (HostStateTest, RestoreThenSaveGivesIdenticalBytes)
{
    giveLayers (0, 2);
    giveLayers (5, 1);
    pad (5).setPadName ("Snare");
    pad (0).getPadTree().setProperty (StateIds::Cut, 2, nullptr);
    setParameter ("Volume5", -7.5f);
    settle();
    const auto saved = save();

    pad (0).resetPad();
    pad (5).resetPad();
    setParameter ("Volume5", 0.0f);
    settle();

    restore (saved);
    EXPECT_EQ (pad (0).getNumLayers(), 2);
    EXPECT_EQ (pad (5).getNumLayers(), 1);
    EXPECT_EQ (pad (5).getPadName(), "Snare");
    EXPECT_NEAR (pad (5).readParameter (ParamKeys::Volume), -7.5f, 0.01f);
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::missingSamplesOnLoadState]);
    EXPECT_EQ (save(), saved);
}

TEST_F (HostStateTest, WrongVersionIsRefusedAndChangesNothing)
{
    giveLayers (2, 1);
    settle();
    const auto before = save();
    auto state = juce::ValueTree::readFromData (before.getData(), before.getSize());
    state.getChildWithName (StateIds::StateVars).setProperty (StateIds::Version, 1999, nullptr);
    state.getChildWithName (StateIds::Pads).removeAllChildren (nullptr);
    juce::MemoryOutputStream stream;
    state.writeToStream (stream);

    processor->settings.alertText.clear();
    restore (stream.getMemoryBlock());
    EXPECT_EQ (processor->settings.alertText, "Problem with saved state!");
    EXPECT_EQ (pad (2).getNumLayers(), 1);
    EXPECT_EQ (save(), before);

    // Bytes that are no state at all are ignored.
    const char junk[] = "not a state";
    processor->setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (save(), before);
}

TEST_F (HostStateTest, HostThreadGetsTheBlockBeingRestored)
{
    giveLayers (0, 1);
    const auto saved = save();
    pad (0).resetPad();

    juce::MemoryBlock duringRestore;
    std::thread host ([&]
    {
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        processor->getStateInformation (duringRestore);
    });
    host.join();
    EXPECT_EQ (duringRestore, saved);

    ASSERT_TRUE (waitFor ([this] { return pad (0).getNumLayers() == 1; }));
}

TEST_F (HostStateTest, MissingSamplesNeverAskAndKeepTheirReferences)
{
    auto doomed = sample ("doomed.wav");
    dropFiles (0, { doomed });
    giveLayers (1, 1);
    settle();
    const auto saved = save();
    doomed.deleteFile();

    restore (saved);
    EXPECT_EQ (pad (0).getNumLayers(), 0);
    EXPECT_EQ (pad (1).getNumLayers(), 1);
    EXPECT_TRUE ((bool) processor->getAppState()[StateIds::missingSamplesOnLoadState]);
    EXPECT_EQ (save(), saved);   // the project still names the missing sample
}

TEST_F (HostStateTest, HostNoteNamesFollowTheActiveTriggerMap)
{
    pad (4).setPadName ("Clap");
    auto& maps = processor->midiManager.getTriggerMapsTree();
    const int activeMap = (int) maps[StateIds::ActiveTriggerMap];
    int noteOfPad4 = -1;
    for (const auto& entry : maps.getChild (activeMap))
        if ((int) entry[StateIds::ID] == 4)
            noteOfPad4 = (int) entry[StateIds::MidiNote];
    ASSERT_GE (noteOfPad4, 28);

    EXPECT_EQ (processor->getNameForMidiNoteNumber (11, 1), juce::String ("Seq MUTE"));
    processor->getPrefTree().setProperty (StateIds::ShowPatternNamesInHost, true, nullptr);
    EXPECT_EQ (processor->getNameForMidiNoteNumber (12, 1), juce::String ("Pattern 1"));
    EXPECT_EQ (processor->getNameForMidiNoteNumber (27, 1), juce::String ("Pattern 16"));
    processor->getPrefTree().setProperty (StateIds::ShowPatternNamesInHost, false, nullptr);
    EXPECT_NE (processor->getNameForMidiNoteNumber (12, 1), juce::String ("Pattern 1"));
    EXPECT_EQ (processor->getNameForMidiNoteNumber (noteOfPad4, 1), juce::String ("Clap"));
    EXPECT_FALSE (processor->getNameForMidiNoteNumber (5, 1).has_value());
}

TEST_F (HostStateTest, PadEditsRaiseTheHiddenChangeExceptWhileAKitLoads)
{
    auto& appState = processor->getAppState();
    appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
    pad (0).getPadTree().setProperty (StateIds::PadName, "Tom", nullptr);
    EXPECT_TRUE ((bool) appState[StateIds::stateHiddenParamChanged]);

    appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
    appState.setProperty (StateIds::stateKitLoading, true, nullptr);
    pad (0).getPadTree().setProperty (StateIds::PadName, "Tom 2", nullptr);
    EXPECT_FALSE ((bool) appState[StateIds::stateHiddenParamChanged]);
    appState.setProperty (StateIds::stateKitLoading, false, nullptr);

    // Saving the state is no edit of the project.
    auto* notify = processor->getMainApvts().getParameter ("NotifyDAW");
    ASSERT_NE (notify, nullptr);
    giveLayers (1, 1);
    pumpMessages (600);
    const float before = notify->getValue();
    save();
    pumpMessages (600);
    EXPECT_FLOAT_EQ (notify->getValue(), before);

    pad (1).getPadTree().setProperty (StateIds::Cut, 3, nullptr);
    pumpMessages (600);
    EXPECT_NE (notify->getValue(), before);
}

TEST (HostStateLifetime, ProcessorsComeAndGoWithLoadsInFlight)
{
    juce::AudioProcessor* createPluginFilter();
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("rimbalto-lifetime");
    folder.createDirectory();
    auto file = writeTestWav (folder.getChildFile ("loop.wav"), { makeSine (100.0, 44100.0, 44100) });

    for (int i = 0; i < 50; ++i)
    {
        std::unique_ptr<RimbaltoAudioProcessor> processor (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        ASSERT_NE (processor, nullptr);
        processor->prepareToPlay (44100.0, 256);
        if (i % 3 == 0)
            processor->padsManager.addFilesToPad (i % 64, { file, file });
        if (i % 5 == 0)
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            processor->setStateInformation (state.getData(), (int) state.getSize());
        }
        if (i % 7 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }
    // Deferred disposals and completion polls of the destroyed processors come due here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (3300);
    folder.deleteRecursively();
    SUCCEED();
}
