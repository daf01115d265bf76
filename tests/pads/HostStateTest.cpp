// The host state block "FullStateTree": children and variables in order, identical bytes on
// repeated saves and after a restore, refusal of other versions, host-thread calls during a
// restore, edits undone by a restore into the same instance, missing samples, note names,
// hidden-change nudges, and processors created and destroyed with loads in flight.
#include <future>
#include <thread>
#include "pads/PadTestSupport.h"
#include "midi/SeqIds.h"
#include "midi/SequencerProcessor.h"

class HostStateTest : public PadRig
{
protected:
    // Lets the hidden-change poll handle what earlier edits raised (its nudge changes the host
    // parameter "NotifyDAW", which is part of the state): until no raised change waits for it
    // (a slow build takes longer than the poll's period).
    void settle()
    {
        pumpMessages (300);
        ASSERT_TRUE (waitFor ([this] { return ! (bool) processor->getAppState()[StateIds::stateHiddenParamChanged]; }, 15000));
        pumpMessages (20);
    }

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

// "\" is a file-name character here: the working folder and the loaded kit's file keep their
// names through the host state, so a restore finds the kit that was loaded.
TEST_F (HostStateTest, PathsWithABackslashComeBackAsTheyWere)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Back\\Slash");
    const auto kit = folder.getChildFile ("My\\Kit.pulsekit");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (kit.replaceWithText ("kit"));
    processor->settings.setWorkingDirectory (folder.getFullPathName());
    processor->settings.setLoadedKitFile (kit);

    const auto block = save();
    auto vars = juce::ValueTree::readFromData (block.getData(), block.getSize()).getChildWithName (StateIds::StateVars);
    EXPECT_EQ (vars[StateIds::WorkingDirPath].toString(), folder.getFullPathName());
    EXPECT_EQ (vars[StateIds::loadedDrumKitPath].toString(), kit.getFullPathName());

    processor->settings.setWorkingDirectory ({});
    processor->settings.setLoadedKitFile ({});
    restore (block);
    EXPECT_EQ (processor->settings.getWorkingDirectory(), folder.getFullPathName());
    EXPECT_EQ (processor->settings.getLoadedKitFile(), kit);
    folder.deleteRecursively();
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

namespace
{
    // The stored "Layer" trees of a pad in a state block.
    juce::Array<juce::ValueTree> storedLayers (const juce::MemoryBlock& block, int padIndex)
    {
        juce::Array<juce::ValueTree> layers;
        const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
        for (const auto& child : state.getChildWithName (StateIds::Pads).getChild (padIndex))
            if (child.hasType (StateIds::Layer))
                layers.add (child);
        return layers;
    }

    float storedParameter (const juce::MemoryBlock& block, const juce::String& id)
    {
        const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
        return (float) state.getChildWithName (StateIds::MainApvts).getChildWithProperty ("id", id)["value"];
    }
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
    EXPECT_FALSE ((bool) processor->getAppState()[StateIds::missingSamplesOnLoadState]);
    EXPECT_EQ (save(), saved);   // untouched, the project is what it was, missing sample included
}

// After a restore that left a sample out, the project still follows every edit, and still
// names the missing sample: in this instance and in the next one that opens the project.
TEST_F (HostStateTest, EditsAfterARestoreWithAMissingSampleAreSavedWithItsReference)
{
    auto doomed = sample ("doomed.wav");
    dropFiles (0, { doomed });
    giveLayers (1, 1);
    settle();
    const auto checksum = storedLayers (save(), 0)[0][StateIds::Checksum].toString();
    ASSERT_EQ (checksum.length(), 32);
    const auto saved = save();
    doomed.deleteFile();

    restore (saved);
    ASSERT_EQ (pad (0).getNumLayers(), 0);
    setParameter ("Volume1", -9.0f);
    pad (1).setPadName ("Rim");
    settle();

    auto expectEditsAndReference = [&] (const juce::MemoryBlock& block)
    {
        EXPECT_NEAR (storedParameter (block, "Volume1"), -9.0f, 0.01f);
        const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
        EXPECT_EQ (state.getChildWithName (StateIds::Pads).getChild (1)[StateIds::PadName].toString(), "Rim");
        const auto layers = storedLayers (block, 0);
        ASSERT_EQ (layers.size(), 1);
        EXPECT_EQ (juce::File (layers[0][StateIds::SampleFileAbsolute].toString()), doomed);
        EXPECT_TRUE (layers[0][StateIds::SampleFile].toString().endsWith ("doomed.wav"));
        EXPECT_EQ (layers[0][StateIds::Checksum].toString(), checksum);
        EXPECT_FALSE (layers[0].hasProperty (StateIds::sampleLoadIndex));
    };

    const auto edited = save();
    expectEditsAndReference (edited);

    juce::AudioProcessor* createPluginFilter();
    std::unique_ptr<RimbaltoAudioProcessor> next (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (next, nullptr);
    next->setStateInformation (edited.getData(), (int) edited.getSize());
    ASSERT_TRUE (waitFor ([&] { return ! (bool) next->getAppState()[StateIds::stateKitLoading]; }));
    EXPECT_EQ (next->padsManager.getPad (1)->getPadName(), "Rim");
    EXPECT_NEAR (next->padsManager.getPad (1)->readParameter (ParamKeys::Volume), -9.0f, 0.01f);
    juce::MemoryBlock again;
    next->getStateInformation (again);
    expectEditsAndReference (again);
}

// A layer's parameter state has no flush timer of its own: a change made just before the host
// saves (no message loop in between) is in the saved layer, and a copy of the layer's
// parameters made at once carries it too.
TEST_F (HostStateTest, LayerParameterChangesReachTheStateWithoutATimer)
{
    dropFiles (2, { sample ("layer.wav") });
    ASSERT_TRUE (waitFor ([this] { return pad (2).getNumLayers() == 1; }));
    settle();
    auto* layer = pad (2).getLayer (0);
    auto& parameters = layer->getParameters();
    ASSERT_NE (dynamic_cast<UntimedParameterState*> (&parameters), nullptr);
    EXPECT_FALSE (dynamic_cast<UntimedParameterState&> (parameters).isFlushTimerRunning());

    for (auto [id, plain] : { std::pair<const char*, float> { "Volume", -7.5f }, { "Pitch", 4.0f }, { "IsReverse", 1.0f } })
    {
        SCOPED_TRACE (id);
        auto* parameter = parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));

        const auto layers = storedLayers (save(), 2);
        ASSERT_EQ (layers.size(), 1);
        EXPECT_NEAR ((float) layers[0][juce::Identifier (id)], plain, 0.01f);

        const auto copied = parameters.copyState();
        EXPECT_NEAR ((float) copied.getChildWithProperty ("id", id)["value"], plain, 0.01f);
    }
    EXPECT_FALSE (dynamic_cast<UntimedParameterState&> (parameters).isFlushTimerRunning());

    // The host's own parameters too: set by the host just before it saves, they are in its
    // state and in the kit's copy of them.
    auto& main = processor->getMainApvts();
    ASSERT_NE (dynamic_cast<UntimedParameterState*> (&main), nullptr);
    EXPECT_FALSE (dynamic_cast<UntimedParameterState&> (main).isFlushTimerRunning());
    auto* volume = main.getParameter ("Volume3");
    ASSERT_NE (volume, nullptr);
    volume->setValueNotifyingHost (volume->convertTo0to1 (-11.0f));
    EXPECT_NEAR (storedParameter (save(), "Volume3"), -11.0f, 0.01f);
    EXPECT_NEAR ((float) main.copyState().getChildWithProperty ("id", "Volume3")["value"], -11.0f, 0.01f);

    // Another instance given the saved state plays the layer with the changed values.
    const auto saved = save();
    juce::AudioProcessor* createPluginFilter();
    std::unique_ptr<RimbaltoAudioProcessor> next (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (next, nullptr);
    next->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (waitFor ([&] { return ! (bool) next->getAppState()[StateIds::stateKitLoading]
                                       && next->padsManager.getPad (2)->getNumLayers() == 1; }));
    auto& restored = next->padsManager.getPad (2)->getLayer (0)->getParameters();
    EXPECT_NEAR (restored.getRawParameterValue ("Volume")->load(), -7.5f, 0.01f);
    EXPECT_NEAR (restored.getRawParameterValue ("Pitch")->load(), 4.0f, 0.01f);
    EXPECT_NEAR (restored.getRawParameterValue ("IsReverse")->load(), 1.0f, 0.01f);
}

// Hosts opening a project restore twice in a row; with samples missing, both loads end and
// the instrument takes further loads afterwards.
TEST_F (HostStateTest, TwoRestoresInARowWithMissingSamplesBothEnd)
{
    auto doomed = sample ("doomed.wav");
    dropFiles (0, { doomed });
    pad (0).setPadName ("First");
    settle();
    const auto first = save();
    pad (0).setPadName ("Second");
    giveLayers (2, 1);
    settle();
    const auto second = save();
    doomed.deleteFile();

    audioStopped();
    processor->setStateInformation (first.getData(), (int) first.getSize());
    processor->setStateInformation (second.getData(), (int) second.getSize());

    ASSERT_TRUE (waitFor ([this] { return processor->loadSaveManager.getLoadingPhase() == LoadSaveManager::idle
                                          && ! processor->loadSaveManager.hasPendingRestore()
                                          && ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
    EXPECT_EQ (pad (0).getPadName(), "Second");
    EXPECT_EQ (pad (2).getNumLayers(), 1);
    EXPECT_FALSE (processor->loadSaveManager.isActionInProgress (false));
    EXPECT_EQ (storedLayers (save(), 0).size(), 1);
}

// A host thread that restores a state reads every parameter back at once and gets the block
// it restored, before the message thread has done anything.
TEST_F (HostStateTest, ParametersAreInPlaceWhenARestoreFromAHostThreadReturns)
{
    juce::Random random (23);
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    settle();
    const auto saved = save();

    // What the block holds: every value as the host set it, a switch's too between its steps.
    std::vector<float> expected;
    const auto savedState = juce::ValueTree::readFromData (saved.getData(), saved.getSize()).getChildWithName (StateIds::MainApvts);
    for (auto* parameter : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        expected.push_back (ranged->getNormalisableRange().convertTo0to1 ((float) savedState.getChildWithProperty ("id", ranged->paramID)["value"]));
        EXPECT_NEAR (expected.back(), ranged->getValue(), 1.0e-5f) << ranged->paramID;
    }

    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    std::vector<float> readBack;
    juce::MemoryBlock blockBack;
    std::thread host ([&]
    {
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        for (auto* parameter : processor->getParameters())
            readBack.push_back (parameter->getValue());
        processor->getStateInformation (blockBack);
    });
    host.join();

    ASSERT_EQ (readBack.size(), expected.size());
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        wrong += std::abs (readBack[i] - expected[i]) < 1.0e-6f ? 0 : 1;
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (blockBack, saved);

    ASSERT_TRUE (waitFor ([this] { return ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
    pumpMessages (50);
    EXPECT_EQ (save(), saved);
}

// A host saving on a worker thread while its message thread waits (for the host's own lock,
// say) gets the state at once instead of waiting for that thread.
TEST_F (HostStateTest, AHostThreadGetsTheStateWhileTheMessageThreadIsBlocked)
{
    giveLayers (3, 1);
    pad (3).setPadName ("Conga");
    setParameter ("Volume3", -4.0f);
    processor->midiManager.getCcMapTree().setProperty ("MapName", "Learnt", nullptr);   // as a CC learn does
    settle();
    ASSERT_TRUE (waitFor ([this] { return ! processor->isStateSnapshotPending()
                                          && ! (bool) processor->getAppState()[StateIds::stateHiddenParamChanged]; }));

    std::promise<juce::MemoryBlock> promise;
    auto result = promise.get_future();
    std::thread host ([&]
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        promise.set_value (block);
    });

    // This (the message) thread does not run its loop while it waits.
    const bool answered = result.wait_for (std::chrono::seconds (3)) == std::future_status::ready;
    if (! answered)
        waitFor ([&] { return result.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; }, 10000);
    host.join();

    ASSERT_TRUE (answered);
    const auto fromHostThread = result.get();
    EXPECT_EQ (fromHostThread, save());
    const auto state = juce::ValueTree::readFromData (fromHostThread.getData(), fromHostThread.getSize());
    EXPECT_EQ (state.getChildWithName (StateIds::MidiCcMap)["MapName"].toString(), "Learnt");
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
    settle();   // the layer's own hidden change has had its nudge before the value is taken
    const float before = notify->getValue();
    save();
    pumpMessages (600);
    EXPECT_FLOAT_EQ (notify->getValue(), before);

    pad (1).getPadTree().setProperty (StateIds::Cut, 3, nullptr);
    EXPECT_TRUE (waitFor ([&] { return notify->getValue() != before; }, 15000));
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

// A host restoring its saved state into the same instance after edits (undo, preset recall)
// gets every edited value back: the host's own parameters (a pad's and the global volume) as
// soon as setStateInformation returns, the kit's (a layer's volume, the sequencer's swing)
// once the kit's load has ended, and a note then plays at the saved level. The pad's layers
// are rebuilt by the restore: they are looked up afresh after it, never kept from before.
TEST_F (HostStateTest, RestoreIntoTheSameInstanceUndoesEdits)
{
    dropFiles (2, { sample ("layer.wav", 100.0, 24000) });
    ASSERT_TRUE (waitFor ([this] { return pad (2).getNumLayers() == 1; }));
    settle();

    auto layerParameter = [this] (const char* id) -> juce::AudioProcessorParameter*
    {
        auto* layer = pad (2).getLayer (0);
        return layer != nullptr ? layer->getParameters().getParameter (id) : nullptr;
    };
    struct Case
    {
        const char* name;
        std::function<juce::AudioProcessorParameter*()> find;
        float saved, edited;
        bool hostParameter;
    };
    const std::vector<Case> cases {
        { "layer Volume", [&] { return layerParameter ("Volume"); }, -12.0f, 0.0f, false },
        { "layer Pan", [&] { return layerParameter ("Pan"); }, 0.0f, -50.0f, false },
        { "pad Volume2", [this] { return processor->getMainApvts().getParameter ("Volume2"); }, -6.0f, 0.0f, true },
        { "GlobalVolume", [this] { return processor->getMainApvts().getParameter ("GlobalVolume"); }, -3.0f, 0.0f, true },
        { "SeqShuffle", [this] { return processor->midiManager.getSequencer()->getSequencerApvts().getParameter (SeqIds::seqShuffle); }, 0.4f, 0.0f, false },
    };
    auto plainOf = [] (const Case& c)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (c.find());
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : std::numeric_limits<float>::quiet_NaN();
    };
    auto setAll = [&] (bool saved)
    {
        for (const auto& c : cases)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (c.find());
            ASSERT_NE (parameter, nullptr) << c.name;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (saved ? c.saved : c.edited));
        }
    };
    // The loudest sample of a note on the pad, from a silent start.
    auto notePeak = [this]
    {
        for (int i = 0; i < 40; ++i)
            runBlock (blockSize);
        midi.addEvent (juce::MidiMessage::noteOn (1, pad (2).getMidiNote(), (juce::uint8) 127), 0);
        float peak = 0.0f;
        for (int i = 0; i < 16; ++i)
        {
            auto& block = runBlock (blockSize);
            midi.clear();
            peak = juce::jmax (peak, block.getMagnitude (0, 0, blockSize), block.getMagnitude (1, 0, blockSize));
        }
        midi.addEvent (juce::MidiMessage::noteOff (1, pad (2).getMidiNote()), 0);
        runBlock (blockSize);
        midi.clear();
        audioStopped();
        return peak;
    };

    setAll (true);
    settle();
    const auto saved = save();
    const float savedPeak = notePeak();
    ASSERT_GT (savedPeak, 0.01f);

    // Restored on the message thread, then by a host on a thread of its own.
    for (const bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "host thread" : "message thread");
        setAll (false);
        settle();
        const float editedPeak = notePeak();
        ASSERT_GT (editedPeak, savedPeak * 2.0f);   // the edits are audible

        audioStopped();
        std::vector<float> atReturn;
        auto restoreAndRead = [&]
        {
            processor->setStateInformation (saved.getData(), (int) saved.getSize());
            for (const auto& c : cases)
                atReturn.push_back (c.hostParameter ? plainOf (c) : 0.0f);
        };
        if (fromHostThread)
            std::thread (restoreAndRead).join();
        else
            restoreAndRead();
        for (size_t i = 0; i < cases.size(); ++i)
            if (cases[i].hostParameter)
                EXPECT_NEAR (atReturn[i], cases[i].saved, 0.01f) << cases[i].name << " as setStateInformation returns";

        ASSERT_TRUE (waitFor ([this] { return ! processor->isRestoreRunning()
                                              && ! (bool) processor->getAppState()[StateIds::stateKitLoading]; }));
        pumpMessages (20);
        ASSERT_EQ (pad (2).getNumLayers(), 1);
        for (const auto& c : cases)
            EXPECT_NEAR (plainOf (c), c.saved, 0.01f) << c.name << " after the restore";
        EXPECT_NEAR (notePeak(), savedPeak, savedPeak * 0.01f);
        EXPECT_EQ (save(), saved);
    }
}
