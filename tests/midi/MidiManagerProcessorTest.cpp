// The MIDI manager inside the real processor: notes reach the pad controllers, trigger maps set
// the pads' notes and the sequencer's rows, learnt CCs move host parameters, maps live in the
// user folder under the test's temporary HOME, and the block path does not allocate.
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"
#include "midi/SequencerProcessor.h"

// The subclass only gives these tests their own suite name; processor, midi, blockSize and
// runBlock come from the fixture.
class MidiManagerProcessorTest : public ProcessorFixture {};

TEST_F (MidiManagerProcessorTest, NotesReachThePadControllers)
{
    auto& pads = processor->padsManager;
    ASSERT_NE (pads.getPad (0), nullptr);
    EXPECT_EQ (pads.getPad (0)->getMidiNote(), 36);
    EXPECT_EQ (pads.getPad (63)->getMidiNote(), 99);

    midi.clear();
    // Note 38 is 36 + 2, so it belongs to pad index 2, and velocity 127 becomes exactly 1.
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 0);
    runBlock (blockSize);

    auto* pad = pads.getPad (2);
    EXPECT_FLOAT_EQ (pad->noteOnVelocity.load(), 1.0f);
    // Either state is accepted, so the test does not depend on whether the signal has been turned
    // into a flash by the end of the block.
    EXPECT_TRUE (pad->noteOnSignal.load() || pad->flashCountdown.load() == 6);
    EXPECT_EQ (pads.getPad (3)->flashCountdown.load(), 0);
}

TEST_F (MidiManagerProcessorTest, TriggerMapsMoveThePadsAndTheSequencerRows)
{
    auto& manager = processor->midiManager;
    auto* sequencer = manager.getSequencer();
    ASSERT_NE (sequencer, nullptr);

    // The property change must take effect at once: no block runs and nothing is published before
    // the checks. Pad 0 moves from 36 to 35, and sequencer row 0 has to follow it.
    manager.getTriggerMapsTree().setProperty ("ActiveTriggerMap", 1, nullptr);
    EXPECT_EQ (processor->padsManager.getPad (0)->getMidiNote(), 35);
    EXPECT_EQ (PatternStore::findRowForNote (sequencer->getPatternStore().getEditCopy(), 35), 0);

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The folders must resolve under the current home directory, or the test would write its maps
    // elsewhere.
    EXPECT_TRUE (manager.getTriggerMapsFolder().isAChildOf (home));
    EXPECT_TRUE (manager.getCcMapsFolder().isAChildOf (home));
    EXPECT_TRUE (manager.getTriggerMapsFolder().isDirectory());
}

TEST_F (MidiManagerProcessorTest, LearntCcMovesAHostParameter)
{
    auto& manager = processor->midiManager;
    auto* volume = processor->getMainApvts().getParameter ("Volume0");
    ASSERT_NE (volume, nullptr);

    manager.startCcLearn ("Volume", 1);
    midi.clear();
    // The first CC to arrive while learning is armed decides the assignment. Its value is low, so
    // the later jump to 1 comes clearly from the second message.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 3), 0);
    runBlock (blockSize);
    // The learnt CC is looked up after publishPending, which completes on this thread what the
    // block has caught.
    manager.publishPending();
    EXPECT_EQ (manager.getCcForParameter ("Volume", 1), 7);

    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 0);
    runBlock (blockSize);
    EXPECT_FLOAT_EQ (volume->getValue(), 1.0f);

    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 9);
    CcMapTree::writeAssignment (map, "Bus", "FilterCut", 10);
    ASSERT_TRUE (manager.setCcMapTree (map, true));
    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 9, 0), 0);
    // 64 / 127 is about 0.504, which would fail the comparison with 0.5 below, so the controller's
    // middle value has to reach the parameter as its exact centre.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 10, 64), 0);
    runBlock (blockSize);
    EXPECT_FLOAT_EQ (processor->getMainApvts().getParameter ("GlobalVolume")->getValue(), 0.0f);
    if (auto* busCut = processor->getMainApvts().getParameter ("FilterCutBus0"))
        EXPECT_FLOAT_EQ (busCut->getValue(), 0.5f);
}

TEST_F (MidiManagerProcessorTest, MidiPathDoesNotAllocate)
{
    auto& manager = processor->midiManager;
    juce::ValueTree map ("MidiCcMap");
    CcMapTree::writeAssignment (map, "Pad", "Volume", 1);
    CcMapTree::writeAssignment (map, "Unique", "GlobalVolume", 2);
    manager.setCcMapTree (map, true);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int round = 0; round < 3; ++round)
    {
        midi.clear();
        for (int i = 0; i < 16; ++i)
        {
            // The notes differ and lie 8 samples apart, so the repeat filter drops none of them,
            // and each is released 4 samples after it starts.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i * 3, (juce::uint8) 100), i * 8);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + i % 2, i * 5), i * 8 + 1);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + i * 3), i * 8 + 4);
        }

        // The guard is created after the buffers are filled and lives for one round, so each round
        // is counted by itself.
        RealtimeGuard guard;
        manager.process (buffer, midi, nullptr, false);
        EXPECT_EQ (guard.allocations(), 0) << "round " << round;
    }
}
