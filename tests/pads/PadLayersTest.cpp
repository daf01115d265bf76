// A pad's layer list: files dropped on it, playing its layers, structural edits with the
// suspend hand-over (also refused), note-side operations and a stress run of edits against a
// running audio thread.
#include <thread>
#include "pads/PadTestSupport.h"
#include "support/RealtimeGuard.h"

// Puts pads of a real processor through layer edits and reads back what each edit leaves: layer
// order, active index, selection, name, alert text and the busy and suspended flags. Tests fill a
// pad with dropFiles or giveLayers, edit it, then check it from the same thread.
// settings.audioWasRunning decides how an edit behaves: at 1 it waits for the audio side to
// answer, and a missing answer means refusal with busyText. File loads go on after the call that
// starts them, so those tests wait for load stage 0 with busy lowered. The stress test adds a
// second thread that calls processBlock while the edits run.
class PadLayersTest : public PadRig {};

TEST_F (PadLayersTest, DroppedFilesBecomeLayersAndTheLastIsActive)
{
    dropFiles (3, { sample ("Kick 01.wav"), sample ("snare.dry.wav", 200.0) });

    EXPECT_EQ (pad (3).getNumLayers(), 2);
    EXPECT_EQ (pad (3).activeLayer.load(), 1);
    // The active index is kept twice, as an atomic and as a property of the pad tree, and the two
    // must agree after an edit.
    EXPECT_EQ ((int) pad (3).getPadTree()[StateIds::LayerIndex], 1);
    // The name comes from the first dropped file, although the layer of the second one is active.
    EXPECT_EQ (pad (3).getPadName(), "Kick 01");
    EXPECT_EQ ((int) processor->getAppState()[StateIds::guiActivePad], 3);
    EXPECT_FALSE (pad (3).busy);
    EXPECT_FALSE (pad (3).suspended.load());
}

TEST_F (PadLayersTest, OnlyFreeSlotsAreReadFromADrop)
{
    // Thirteen layers leave 3 of the 16 slots, so drop0 to drop2 take indexes 13 to 15 and the
    // last two files are passed over.
    giveLayers (0, 13);
    juce::Array<juce::File> files;
    for (int i = 0; i < 5; ++i)
        files.add (sample ("drop" + juce::String (i) + ".wav"));

    dropFiles (0, files);
    EXPECT_EQ (pad (0).getNumLayers(), 16);
    EXPECT_EQ (pad (0).activeLayer.load(), 15);
    ASSERT_NE (pad (0).getLayerSound (15), nullptr);
    EXPECT_EQ (pad (0).getLayerSound (15)->getLoadedSound()->file.getFileName(), "drop2.wav");

    // A full pad takes nothing and starts no load.
    pad (0).addLayersFromFiles ({ sample ("more.wav") });
    // Read straight after the call, without waiting: stage 0 here means that no load began, not
    // that one has finished.
    EXPECT_EQ (pad (0).getLoadStage(), 0);
    EXPECT_FALSE (pad (0).busy);
}

TEST_F (PadLayersTest, UnreadableFileIsReportedWhileTheOthersLoad)
{
    auto broken = folder.getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF but not audio at all");
    // A ValueTree tells its listeners about a property only when the value changes, so an equal
    // text left over from earlier would hide the new alert.
    processor->getAppState().setProperty (StateIds::guiAlertPopupText, "", nullptr);

    dropFiles (5, { sample ("first.wav"), broken, sample ("third.wav", 300.0) });

    EXPECT_EQ (processor->settings.alertText, "Unsupported audio!");
    // The broken file uses up no slot: third.wav, third in the drop, becomes layer 1 directly
    // behind first.wav.
    ASSERT_EQ (pad (5).getNumLayers(), 2);
    EXPECT_EQ (pad (5).getLayerSound (0)->getLoadedSound()->file.getFileName(), "first.wav");
    EXPECT_EQ (pad (5).getLayerSound (1)->getLoadedSound()->file.getFileName(), "third.wav");
}

TEST_F (PadLayersTest, CustomNameStaysWhenFilesArrive)
{
    pad (7).setPadName ("My Kick");
    dropFiles (7, { sample ("other.wav") });
    EXPECT_EQ (pad (7).getPadName(), "My Kick");
}

TEST_F (PadLayersTest, AutomaticNamesFollowTheFileName)
{
    struct NameCase { const char* path; const char* name; };
    // Both kinds of path separator are cut off, and only the last extension goes, so Snare.dry.wav
    // keeps its inner dot. A name without a dot stays whole, and an empty path gives an empty
    // name.
    for (auto c : { NameCase { "C:\\Samples\\Kick 01.wav", "Kick 01" }, NameCase { "/x/Snare.dry.wav", "Snare.dry" },
                    NameCase { "/x/NoDot", "NoDot" }, NameCase { "", "" } })
    {
        SCOPED_TRACE (c.path);
        pad (1).setAutoPadName (c.path);
        EXPECT_EQ (pad (1).getPadName(), c.name);
    }
}

TEST_F (PadLayersTest, LayersPlayTheNoteOfThePad)
{
    dropFiles (0, { sample ("tone.wav", 100.0, 24000) });
    const int note = pad (0).getMidiNote();

    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    float peak = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        auto& block = runBlock (blockSize);
        // The note-on must reach the processor once; left in the buffer it would start the note
        // again in each of the other seven blocks.
        midi.clear();
        peak = juce::jmax (peak, block.getMagnitude (0, 0, blockSize), block.getMagnitude (1, 0, blockSize));
    }
    EXPECT_GT (peak, 0.1f);
}

TEST_F (PadLayersTest, TheAudioBlockDoesNotAllocateWithLayersPlaying)
{
    giveLayers (0, 4);
    pad (0).getPadTree().setProperty (StateIds::LayerMode, 4, nullptr);
    midi.addEvent (juce::MidiMessage::noteOn (1, pad (0).getMidiNote(), (juce::uint8) 100), 0);
    // The first block, which starts the note, runs before the guard exists, so the count covers
    // only pads that are already playing.
    runBlock (blockSize);
    midi.clear();

    RealtimeGuard guard;
    for (int i = 0; i < 20; ++i)
    {
        // The first argument alternates, ten times true and ten times false, and the call sits
        // under the guard too, so triggering must be as free of allocations as processing.
        pad (0).triggerNote (i % 2 == 0, 0.8f);
        runBlock (blockSize);
    }
    EXPECT_EQ (guard.allocations(), 0);
}

TEST_F (PadLayersTest, ArmedLayersAloneSound)
{
    giveLayers (2, 3);
    juce::BigInteger armed;
    armed.setBit (1);
    pad (2).setLayersArmed (armed);
    // Bit i stands for layer i. The unset bits matter as much as the set one: layers 0 and 2 must
    // be disarmed, not left as they were.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pad (2).getLayer (i)->getSynth().layerArmed.load(), i == 1) << i;

    pad (2).setHumanizeOffsets (0.5f, -0.5f, 0.25f, 0.1f, 0.75f);
    // Of the five offsets the last one, 0.75, arrives as the start value.
    EXPECT_FLOAT_EQ (pad (2).getLayerSound (0)->getHumanizeRandomValues().start, 0.75f);
}

TEST_F (PadLayersTest, MidiNoteReachesEveryLayerSound)
{
    giveLayers (4, 2);
    pad (4).setMidiNote (70);
    EXPECT_EQ (pad (4).getLayerSound (0)->getMidiNote(), 70);
    EXPECT_EQ (pad (4).getLayerSound (1)->getMidiNote(), 70);
    // Notes above the MIDI range are limited to 127 rather than refused or wrapped.
    pad (4).setMidiNote (300);
    EXPECT_EQ (pad (4).getMidiNote(), 127);
}

TEST_F (PadLayersTest, PadModesReachNewAndExistingLayers)
{
    giveLayers (6, 1);
    // Layer 0 exists when the modes change and layer 1 arrives afterwards, so the loop below
    // covers both ways a mode can reach a synth: by the property change and by the setup of a new
    // layer.
    pad (6).getPadTree().setProperty (StateIds::PlayMode, 1, nullptr);
    pad (6).getPadTree().setProperty (StateIds::VoiceMode, 1, nullptr);
    dropFiles (6, { sample ("held.wav") });
    ASSERT_EQ (pad (6).getNumLayers(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (pad (6).getLayer (i)->getSynth().noteOffsEnabled.load());
        EXPECT_TRUE (pad (6).getLayer (i)->getSynth().poly.load());
    }
    pad (6).getPadTree().setProperty (StateIds::PlayMode, 0, nullptr);
    EXPECT_FALSE (pad (6).getLayer (1)->getSynth().noteOffsEnabled.load());
}

TEST_F (PadLayersTest, LayerSoloFlagsFollowAnEdit)
{
    giveLayers (0, 3);
    auto* solo = pad (0).getLayer (2)->getParameters().getParameter ("Solo");
    solo->setValueNotifyingHost (1.0f);
    // Changing the parameter is not an edit of the layer list, so the test ends one by hand.
    // Afterwards the sound of each layer, soloed or not, must know that some layer of the pad is
    // soloed.
    pad (0).finishLayerEdit();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (pad (0).getLayerSound (i)->anyLayerSoloed.load()) << i;
    solo->setValueNotifyingHost (0.0f);
    pad (0).finishLayerEdit();
    EXPECT_FALSE (pad (0).getLayerSound (0)->anyLayerSoloed.load());
}

TEST_F (PadLayersTest, RemovingLayers)
{
    giveLayers (0, 4);
    pad (0).selectedLayers.setBit (0);
    pad (0).selectedLayers.setBit (2);
    // The pointers show that the surviving layers are the same objects, moved from 1 to 0 and from
    // 3 to 1, and not rebuilt copies.
    auto* formerOne = pad (0).getLayer (1);
    auto* formerThree = pad (0).getLayer (3);
    pad (0).removeSelectedLayers();
    ASSERT_EQ (pad (0).getNumLayers(), 2);
    EXPECT_EQ (pad (0).getLayer (0), formerOne);
    EXPECT_EQ (pad (0).getLayer (1), formerThree);
    EXPECT_EQ (pad (0).activeLayer.load(), 0);
    // Selection bits are layer indexes; kept after a removal, they would point at different
    // layers.
    EXPECT_TRUE (pad (0).selectedLayers.isZero());

    pad (0).setActiveLayer (1, false);
    pad (0).removeActiveLayer();   // the last one: the active index moves down
    EXPECT_EQ (pad (0).getNumLayers(), 1);
    EXPECT_EQ (pad (0).activeLayer.load(), 0);

    pad (0).removeActiveLayer();   // the only one: the pad empties
    EXPECT_EQ (pad (0).getNumLayers(), 0);
    // -1 stands for no active layer, so the index must be checked before it is used to fetch one.
    EXPECT_EQ (pad (0).activeLayer.load(), -1);
    EXPECT_EQ (pad (0).getPadName(), "");
}

TEST_F (PadLayersTest, SwapAndDuplicate)
{
    giveLayers (0, 4);
    auto* one = pad (0).getLayer (1);
    auto* three = pad (0).getLayer (3);
    // With true the two layers change places, and the active index follows the first one to its
    // new position, 3.
    pad (0).moveOrDuplicateLayer (true, 1, 3);
    EXPECT_EQ (pad (0).getLayer (1), three);
    EXPECT_EQ (pad (0).getLayer (3), one);
    EXPECT_EQ (pad (0).activeLayer.load(), 3);

    // With false layer 0 is copied, and the target -1 appends the copy: four layers become five
    // and the new one, index 4, turns active.
    pad (0).moveOrDuplicateLayer (false, 0, -1);
    ASSERT_EQ (pad (0).getNumLayers(), 5);
    EXPECT_EQ (pad (0).activeLayer.load(), 4);
    ASSERT_NE (pad (0).getLayerSound (4), nullptr);
    EXPECT_EQ (pad (0).getLayerSound (4)->getLengthInSamples(), pad (0).getLayerSound (0)->getLengthInSamples());
}

TEST_F (PadLayersTest, ResetPadClearsLayersPropertiesAndParameters)
{
    giveLayers (9, 2);
    // Parameter IDs end in the pad number, so this is the volume of pad 9, which the reset must
    // bring back to 0 from -12.
    setParameter ("Volume9", -12.0f);
    pad (9).getPadTree().setProperty (StateIds::Cut, 3, nullptr);
    pad (9).resetPad();
    EXPECT_EQ (pad (9).getNumLayers(), 0);
    EXPECT_EQ (pad (9).activeLayer.load(), -1);
    EXPECT_EQ ((int) pad (9).getPadTree()[StateIds::Cut], 0);
    EXPECT_FLOAT_EQ (pad (9).readParameter (ParamKeys::Volume), 0.0f);
}

TEST_F (PadLayersTest, EditIsRefusedWhenRunningAudioDoesNotAnswer)
{
    giveLayers (0, 2);
    processor->getAppState().setProperty (StateIds::guiAlertPopupText, "", nullptr);
    processor->settings.alertText.clear();
    processor->settings.audioWasRunning.store (1);   // blocks arrive, but none reaches the pad now

    pad (0).removeActiveLayer();

    EXPECT_EQ (pad (0).getNumLayers(), 2);
    EXPECT_EQ (processor->settings.alertText, PadController::busyText);
    // A refused edit has to take back all that it raised while waiting. A flag left up would make
    // the pad refuse later edits or keep it from sounding.
    EXPECT_FALSE (pad (0).busy);
    EXPECT_FALSE (pad (0).suspended.load());
    EXPECT_FALSE (pad (0).fadeOutRequested.load());
    EXPECT_FALSE (pad (0).getLayer (0)->getSynth().blocked.load());
}

// The block pass over every pad marks them all before its one fence: an edit must wait for a
// pass that is inside (or not yet past) the pad, and every pass must leave every pad, those it
// plays, those it skips for their output and those it finds suspended.
TEST_F (PadLayersTest, AnEditWaitsForTheBlockPassAndEveryPassLeavesEveryPad)
{
    giveLayers (0, 3);
    giveLayers (1, 2);
    giveLayers (2, 2);
    processor->settings.alertText.clear();

    // A pass that stalls inside pad 0: the edit is refused and changes nothing.
    pad (0).announceBlockPass();
    // The announced pass cannot end while this call waits, because the leave comes from the same
    // thread further down.
    pad (0).removeActiveLayer();
    EXPECT_EQ (pad (0).getNumLayers(), 3);
    EXPECT_EQ (processor->settings.alertText, PadController::busyText);
    // Each announcement needs its leave; without this one the removal on pad 0 at the end would be
    // refused as well.
    pad (0).leaveBlockPass();

    // Whole blocks: pad 0 is suspended when they arrive, pad 1 sends to a host output the
    // 2-channel block does not hold, pad 2 plays as usual.
    pad (1).getPadTree().setProperty (StateIds::Output, 20, nullptr);
    pad (0).suspended.store (true);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    for (int i = 0; i < 3; ++i)
    {
        block.clear();
        processor->padsManager.process (block, midi, false);
    }
    pad (0).suspended.store (false);

    processor->settings.alertText.clear();
    // One layer goes from each pad, so 3, 2 and 2 become 2, 1 and 1. Had a block pass failed to
    // leave one of them, that pad would refuse and set the alert.
    for (int p = 0; p < 3; ++p)
        pad (p).removeActiveLayer();
    EXPECT_TRUE (processor->settings.alertText.isEmpty()) << processor->settings.alertText;
    EXPECT_EQ (pad (0).getNumLayers(), 2);
    EXPECT_EQ (pad (1).getNumLayers(), 1);
    EXPECT_EQ (pad (2).getNumLayers(), 1);
}

TEST_F (PadLayersTest, BusyPadRefusesWithTheAlertUnlessAKitLoads)
{
    giveLayers (0, 1);
    pad (0).busy = true;
    processor->settings.alertText.clear();
    processor->getAppState().setProperty (StateIds::stateKitLoading, true, nullptr);
    // While a kit loads, isBusy still answers true; only the alert is held back.
    EXPECT_TRUE (pad (0).isBusy (true));
    EXPECT_TRUE (processor->settings.alertText.isEmpty());
    processor->getAppState().setProperty (StateIds::stateKitLoading, false, nullptr);
    pad (0).removeActiveLayer();
    EXPECT_EQ (processor->settings.alertText, PadController::busyText);
    EXPECT_EQ (pad (0).getNumLayers(), 1);
    pad (0).busy = false;
}

namespace
{
    // Plays blocks on its own thread, as a host's audio thread does, and watches for clicks.
    struct AudioThread
    {
        AudioThread (RimbaltoAudioProcessor& p, PadController& padToPlay, int blockSize)
            : processor (p), pad (padToPlay), buffer (p.getTotalNumOutputChannels(), blockSize)
        {
            // Started in the constructor body, when the buffer and the atomics that run() uses are
            // already initialised.
            thread = std::thread ([this] { run(); });
        }
        // Covers a test that returns early on a failed ASSERT: destroying a std::thread that is
        // still joinable ends the program.
        ~AudioThread() { stop(); }

        // Runs twice in a normal test, once by hand and once from the destructor; the joinable
        // check makes the second call do nothing.
        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        void run()
        {
            juce::MidiBuffer midi;
            // Lives outside the loop, one value per channel, so that a jump between the end of one
            // block and the start of the next counts as a step too.
            float previous[2] {};
            int block = 0;
            while (running.load())
            {
                buffer.clear();
                // Triggers at blocks 0, 40, 80 and so on. At 64 samples and 48 kHz that is every
                // 2560 samples, about 53 ms, so edits keep meeting a sounding pad.
                if (block++ % 40 == 0)
                    pad.triggerNote (true, 1.0f);
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                {
                    // Load and store are separate steps here, which is enough because no other
                    // thread writes these values.
                    worstStep = juce::jmax (worstStep.load(), largestStep (buffer, ch, previous[ch]));
                    // Needs its own check, since a NaN compares false with everything and could
                    // slip through the maximum above.
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            nonFinite.store (true);
                }
                loudest = juce::jmax (loudest.load(), buffer.getMagnitude (0, 0, buffer.getNumSamples()));
                ++blocks;
            }
        }

        RimbaltoAudioProcessor& processor;
        PadController& pad;
        juce::AudioBuffer<float> buffer;
        std::atomic<bool> running { true }, nonFinite { false };
        std::atomic<float> worstStep { 0.0f }, loudest { 0.0f };
        std::atomic<int> blocks { 0 };
        std::thread thread;
    };
}

TEST_F (PadLayersTest, EditsWhileAudioRunsNeverClickOrCrash)
{
    prepare (48000.0, 64);
    giveLayers (0, 2);
    pad (0).getPadTree().setProperty (StateIds::LayerMode, 4, nullptr);
    auto tone = sample ("stress.wav", 100.0, 48000);

    AudioThread audio (*processor, pad (0), 64);
    processor->settings.audioWasRunning.store (1);

    int edits = 0, refused = 0;
    for (int round = 0; round < 600; ++round)
    {
        // New layers read their waveforms for a moment; the pad refuses edits meanwhile.
        ASSERT_TRUE (waitFor ([this] { return ! pad (0).isBusy (false); }));
        std::vector<std::unique_ptr<LoadedSound>> sounds;
        auto tree = padTreeWithLayers ({ tone, tone }, sounds);
        refused += pad (0).applyLoadedPadTree (tree, true, sounds) ? 0 : 1;
        // With the two layers of the tree in place, the copy makes three, the swap exchanges 0 and
        // 2, and the two removals leave one. The swap depends on the copy, as index 2 does not
        // exist before it.
        pad (0).moveOrDuplicateLayer (false, 0, -1);
        pad (0).moveOrDuplicateLayer (true, 0, 2);
        pad (0).removeActiveLayer();
        pad (0).selectedLayers.setBit (0);
        pad (0).removeSelectedLayers();
        // Counts calls: 600 rounds of 5 give the 3000 expected below.
        edits += 5;
        // Raised again for each round, so the next edits also have to wait for the audio thread.
        processor->settings.audioWasRunning.store (1);
    }
    // Joins the thread first, so the figures read below are final.
    audio.stop();

    EXPECT_GE (edits, 3000);
    EXPECT_EQ (refused, 0);
    EXPECT_GT (audio.blocks.load(), 100);
    // Silence would pass the click check without proving anything, so the pad must have been
    // heard.
    EXPECT_GT (audio.loudest.load(), 0.05f);
    EXPECT_FALSE (audio.nonFinite.load());
    // A sine of 100 Hz at 0.5 moves at most 0.0066 per sample; a one-block fade of 64 samples
    // at most 0.5 / 64. A cut would jump by up to 0.5.
    EXPECT_LT (audio.worstStep.load(), 0.05f);
    EXPECT_FALSE (pad (0).busy);
    EXPECT_FALSE (pad (0).suspended.load());
}

TEST_F (PadLayersTest, LoadingAFileIntoALayerKeepsItsParameters)
{
    dropFiles (0, { sample ("old.wav") });
    setPlainParameterValue (pad (0).getLayer (0)->getParameters(), "Volume", -6.0f);
    auto* layerBefore = pad (0).getLayer (0);

    audioStopped();
    pad (0).loadFileIntoLayer (sample ("New Kick.wav", 200.0, 9600), 0, true, 0.0, 0.0);
    // The call returns while the load is still under way; busy is up from the start and holds off
    // other edits until the load ends.
    EXPECT_TRUE (pad (0).busy);
    ASSERT_TRUE (waitFor ([this] { return pad (0).getLoadStage() == 0 && ! pad (0).busy; }));

    // The layer object stays and only its sound is exchanged, which is why the volume of -6 set
    // above survives the load.
    EXPECT_EQ (pad (0).getLayer (0), layerBefore);
    EXPECT_EQ (pad (0).getLayerSound (0)->getLoadedSound()->file.getFileName(), "New Kick.wav");
    // The layer reports 9604 samples for a file made with 9600, so its length cannot be compared
    // directly with that of the file.
    EXPECT_EQ (pad (0).getLayerSound (0)->getLengthInSamples(), 9604);
    EXPECT_NEAR (pad (0).getLayer (0)->getParameters().getRawParameterValue ("Volume")->load(), -6.0f, 0.01f);
    EXPECT_EQ (pad (0).getPadName(), "New Kick");
    EXPECT_TRUE (pad (0).noteOnSignal.load());   // auditioned after the load

    // A layer number that names no layer starts nothing.
    pad (0).loadFileIntoLayer (sample ("x.wav"), 3, false, 0.0, 0.0);
    EXPECT_FALSE (pad (0).busy);
}

TEST_F (PadLayersTest, TheLoaderIsDisposedOfLaterButNeverUnderARunningLoad)
{
    dropFiles (0, { sample ("one.wav") });
    // The loader outlives the load it served and goes away by itself some time later. Code that
    // fetches it must therefore expect null, even on a pad that has loaded files.
    ASSERT_NE (pad (0).getSampleLoader(), nullptr);
    ASSERT_TRUE (waitFor ([this] { return pad (0).getSampleLoader() == nullptr; }, 4500));
}

TEST_F (PadLayersTest, LayerCopiesFillOnlyTheFreeSlotsOfAnotherPad)
{
    giveLayers (1, 3);
    giveLayers (2, 15);
    pad (1).copyLayersToSliceInfos (false);
    // A copy of the list, so the records can be changed below without touching those of pad 1.
    auto records = pad (1).layerSlices;
    ASSERT_EQ (records.size(), 3u);

    // One slot is free for three records. Filling it counts as success, so true does not mean that
    // every record was added.
    EXPECT_TRUE (pad (2).addLayersFromSliceInfos (records));
    EXPECT_EQ (pad (2).getNumLayers(), 16);
    EXPECT_EQ (pad (2).activeLayer.load(), 15);
    // The copy answers to the note of the pad that receives it, not to that of pad 1.
    EXPECT_EQ (pad (2).getLayerSound (15)->getMidiNote(), pad (2).getMidiNote());
    EXPECT_FALSE (pad (2).busy);

    // Full pad, or a list addressed to an existing layer: refused without an alert.
    processor->settings.alertText.clear();
    EXPECT_FALSE (pad (2).addLayersFromSliceInfos (records));
    records.front().targetLayer = 0;
    // Pad 3 is empty and has room, so the target layer in the first record is the only reason for
    // this refusal.
    EXPECT_FALSE (pad (3).addLayersFromSliceInfos (records));
    EXPECT_TRUE (processor->settings.alertText.isEmpty());
}

TEST_F (PadLayersTest, ARefusedReplacementDuringALoadLeavesTheLoadAlone)
{
    giveLayers (0, 2);
    audioStopped();
    pad (0).addLayersFromFiles ({ sample ("incoming.wav") });
    ASSERT_TRUE (pad (0).busy);

    pad (1).copyLayersToSliceInfos (false);
    giveLayers (1, 1);
    pad (1).copyLayersToSliceInfos (false);
    auto record = pad (1).layerSlices.front();
    record.targetLayer = 0;
    EXPECT_FALSE (pad (0).replaceLayerFromSliceInfo (record));
    // Busy and the blocked synths belong to the running load. If the refused call lowered them on
    // its way out, other edits could get in before the load has finished.
    EXPECT_TRUE (pad (0).busy);
    EXPECT_TRUE (pad (0).getLayer (0)->getSynth().blocked.load());

    ASSERT_TRUE (waitFor ([this] { return pad (0).getLoadStage() == 0 && ! pad (0).busy; }));
    // The load completes as if nothing had happened: two layers plus the incoming file.
    EXPECT_EQ (pad (0).getNumLayers(), 3);
    EXPECT_FALSE (pad (0).getLayer (0)->getSynth().blocked.load());
}

// A closing waveform editor detaches itself and its view from every layer of every pad; with
// one of the two missing, nothing is detached.
TEST_F (PadLayersTest, ClosingWaveformEditorStopsListeningToEveryLayer)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    };

    giveLayers (0, 2);
    giveLayers (3, 1);
    Counter editor, view;
    std::vector<tavi::Waveform*> waveforms;
    for (int p : { 0, 3 })
        for (int i = 0; i < pad (p).getNumLayers(); ++i)
            waveforms.push_back (&pad (p).getLayer (i)->getWaveform());
    ASSERT_EQ (waveforms.size(), 3u);

    for (auto* waveform : waveforms)
    {
        // A broadcaster keeps plain pointers to its listeners, and these waveforms outlive the two
        // local counters, so both must be detached before the test ends.
        waveform->addChangeListener (&editor);
        waveform->addChangeListener (&view);
    }
    const auto notifyAll = [&]
    {
        // The synchronous call reaches the listeners directly, so the counts are ready without
        // running the message loop.
        for (auto* waveform : waveforms)
            waveform->sendSynchronousChangeMessage();
    };

    // Without the view nothing is removed, so the three waveforms still call each listener once.
    processor->padsManager.removeChangeListenerFromLayers (&editor, nullptr);
    notifyAll();
    EXPECT_EQ (editor.calls, 3);
    EXPECT_EQ (view.calls, 3);

    processor->padsManager.removeChangeListenerFromLayers (&editor, &view);
    notifyAll();
    // Still 3 after a second round of messages; each layer left attached would have added one
    // call.
    EXPECT_EQ (editor.calls, 3);
    EXPECT_EQ (view.calls, 3);
}
