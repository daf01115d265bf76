// The processor as a host sees it: identity, buses, parameters, the audio block's guarantees.
#include "support/ProcessorFixture.h"
#include "midi/SequencerProcessor.h"
#include "support/ManualTickerClock.h"
#include "support/RealtimeGuard.h"

// Adds nothing to the fixture; the type of its own gives these tests their own suite name.
// GoogleTest constructs a new fixture object for each test.
class ProcessorTest : public ProcessorFixture {};

TEST_F (ProcessorTest, IdentityBusesAndParameters)
{
    EXPECT_EQ (processor->getName(), "Rimbalto2");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_EQ (processor->getTotalNumInputChannels(), 0);
    ASSERT_EQ (processor->getBusCount (false), 16);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output 01");
    EXPECT_EQ (processor->getBus (false, 15)->getName(), "Output 16");
    // Sixteen stereo buses make 32 channels, so bus n, counted from 0, owns channels 2n and 2n +
    // 1. The channel numbers in the tests below rest on this.
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 32);
    // ParameterIndexTest expects the same count, so adding or removing a parameter means changing
    // both places.
    EXPECT_EQ (processor->getParameters().size(), 3406);
}

TEST_F (ProcessorTest, RefusesMonoOrDisabledBuses)
{
    auto layout = processor->getBusesLayout();
    EXPECT_TRUE (processor->checkBusesLayoutSupported (layout));

    // Starts from a copy of the accepted layout and changes one bus, so a refusal can have no
    // other cause.
    auto mono = layout;
    mono.outputBuses.getReference (3) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor->checkBusesLayoutSupported (mono));

    auto disabled = layout;
    disabled.outputBuses.getReference (5) = juce::AudioChannelSet::disabled();
    EXPECT_FALSE (processor->checkBusesLayoutSupported (disabled));
}

TEST_F (ProcessorTest, SilenceInSilenceOutAndNoAllocationAcrossRatesAndBlockSizes)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int size : { 0, 1, 7, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (size) + " samples");
            // A block of 0 samples is a case of its own, but the processor is prepared for at
            // least 1; the empty block then arrives at a processor prepared for more.
            prepare (rate, juce::jmax (size, 1));
            output.setSize (processor->getTotalNumOutputChannels(), size, false, false, true);
            // setSize may reuse the old memory without clearing it, so samples of the previous
            // round have to be wiped to make the input silent.
            output.clear();
            {
                // The guard's scope holds just the processBlock call and the reading of its count,
                // so the buffer set-up before it and the checks after it are not measured.
                RealtimeGuard guard;
                processor->processBlock (output, midi);
                EXPECT_EQ (guard.allocations(), 0);
            }
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                EXPECT_EQ (output.getMagnitude (ch, 0, size), 0.0f);
        }
}

TEST_F (ProcessorTest, HostMidiLeavesUnchangedWhileOutputMidiIsOff)
{
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 64), 10);
    // The copy is taken before the block runs, because processBlock receives the MIDI buffer by
    // reference and can change it in place.
    juce::MidiBuffer original (midi);

    runBlock (blockSize);

    // Equal counts are asserted before the loop, since the second iterator is advanced without an
    // end check of its own.
    ASSERT_EQ (midi.getNumEvents(), original.getNumEvents());
    auto a = midi.begin();
    for (const auto event : original)
    {
        EXPECT_EQ ((*a).samplePosition, event.samplePosition);
        EXPECT_EQ ((*a).getMessage().getDescription(), event.getMessage().getDescription());
        ++a;
    }
}

TEST_F (ProcessorTest, HostNoteNamesForSequencerNotes)
{
    // Note 11 is the mute and the sixteen patterns follow it, so the pattern number is the note
    // minus 11: 12 gives 1 and 27 gives 16.
    EXPECT_EQ (processor->getNameForMidiNoteNumber (11, 1), "Seq MUTE");
    EXPECT_EQ (processor->getNameForMidiNoteNumber (12, 1), "Pattern 1");
    EXPECT_EQ (processor->getNameForMidiNoteNumber (27, 1), "Pattern 16");
}

TEST_F (ProcessorTest, StateRoundTripsAndWrongVersionIsRefused)
{
    setParameter ("Volume3", -12.0f);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    // Moves the value away from the saved -12 dB, so that the check below can pass only if the
    // restore really sets it.
    setParameter ("Volume3", 0.0f);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -12.0f, 1.0e-3f);

    auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    // The saved tree is changed in this one property and written out again, so the data stays
    // readable and the version is the sole reason to refuse it.
    tree.getChildWithName ("StateVars").setProperty ("Version", 1999, nullptr);
    juce::MemoryOutputStream badVersion;
    tree.writeToStream (badVersion);
    // -3 differs from the -12 held in the refused state, so a partly applied restore would show.
    // The same value has to survive the bad inputs that follow.
    setParameter ("Volume3", -3.0f);
    processor->setStateInformation (badVersion.getData(), (int) badVersion.getDataSize());
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -3.0f, 1.0e-3f);
    EXPECT_EQ (processor->settings.alertText, "Problem with saved state!");

    const char garbage[] = "not a state at all";
    processor->setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -3.0f, 1.0e-3f);

    // A state claiming billions of children is refused before the tree reader reserves room.
    const char absurd[] = { 'F', 'u', 'l', 'l', 'S', 't', 'a', 't', 'e', 'T', 'r', 'e', 'e', 0,
                            0, 4, 0, 0, 0, 0x7f, 'S', 0, 0, 0 };
    processor->setStateInformation (absurd, (int) sizeof (absurd));
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -3.0f, 1.0e-3f);
}

TEST_F (ProcessorTest, MasterVolumeRampsAndUsedBusesAreClipped)
{
    juce::AudioBuffer<float> loud (2, blockSize);
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), 5.0f, blockSize);
    juce::FloatVectorOperations::fill (loud.getWritePointer (1), -5.0f, blockSize);
    auto& pad = *processor->padsManager.pads[0];
    // Host outputs start at pad output 5, so 7 is the third stereo bus: channels 4 and 5, counted
    // from 0.
    pad.getPadTree().setProperty (StateIds::Output, 7, nullptr);
    pad.setInjectedSignal (&loud);

    for (int i = 0; i < 4; ++i)
        runBlock (blockSize);
    // The input of 5.0 is cut to the clip level on both sides, keeping its sign. The last sample
    // of the fourth block is read, well away from the start of playback.
    EXPECT_FLOAT_EQ (output.getSample (4, blockSize - 1), 3.981f);
    EXPECT_FLOAT_EQ (output.getSample (5, blockSize - 1), -3.981f);

    // -100 dB on "GlobalVolume" ramps down over 5 ms, then silence everywhere.
    setParameter ("GlobalVolume", -100.0f);
    runBlock (blockSize);
    // At 48000 Hz this is 240 samples, at 44100 Hz 220.5 cut to 220. The block must be longer than
    // this plus one sample, or the silence check would read past its end.
    const int rampLength = (int) std::floor (sampleRate * 0.005);
    // The first sample is still audible, which tells a ramp from a gain that drops at once.
    EXPECT_GT (std::abs (output.getSample (4, 0)), 0.0f);
    EXPECT_EQ (output.getSample (4, rampLength + 1), 0.0f);
    runBlock (blockSize);
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        EXPECT_EQ (output.getMagnitude (ch, 0, blockSize), 0.0f);

    // The pad was given a pointer to a local buffer, which is destroyed before the fixture's
    // processor, so it is detached first.
    pad.setInjectedSignal (nullptr);
}

// A pad whose audio is no finite number (a filter that blew up) is silence at the output,
// never a full-scale constant.
TEST_F (ProcessorTest, NonFiniteSamplesNeverLeaveTheOutput)
{
    auto& pad = *processor->padsManager.pads[0];
    pad.getPadTree().setProperty (StateIds::Output, 7, nullptr);   // host output bus 3

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        juce::AudioBuffer<float> signal (2, blockSize);
        signal.clear();
        // Every third sample is bad and the ones between are zero, so the bad values keep coming
        // back after finite ones. The right channel also carries one ordinary sample of 0.25.
        for (int i = 0; i < blockSize; i += 3)
            signal.setSample (0, i, bad);
        signal.setSample (1, 1, 0.25f);
        pad.setInjectedSignal (&signal);

        // More than one block is run so that a bad value kept in some processing state would show
        // up in a later block.
        for (int b = 0; b < 3; ++b)
        {
            runBlock (blockSize);
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_TRUE (std::isfinite (output.getSample (ch, i))) << ch << " " << i;
                    ASSERT_LE (std::abs (output.getSample (ch, i)), RimbaltoAudioProcessor::outputClipLevel);
                }
        }
        // Sample 0 of the left channel was bad. The clip check above would accept a full-scale
        // value here, so silence needs its own check.
        EXPECT_EQ (output.getSample (4, 0), 0.0f);
        pad.setInjectedSignal (nullptr);
    }
}

TEST_F (ProcessorTest, PadGroupRoutesToHostOutputsInOrder)
{
    auto pads = processor->padsManager.createPadsTree (false);
    EXPECT_EQ (pads.getNumChildren(), 64);
    // Group 2, counted from 0, is pads 32 to 47, which go to outputs 5 to 20 in order. Pad 31, the
    // last of the group before, must keep output 0.
    processor->routePadGroupToOutputs (2);
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ (processor->padsManager.getPadOutput (32 + j), j + 5);
    EXPECT_EQ (processor->padsManager.getPadOutput (31), 0);
}

// A restored state is a fixed point: saving it again gives the same bytes, in the same
// processor and in a fresh one, and the restore is no edit of the project (the host's
// "NotifyDAW" stays where the state put it).
TEST_F (ProcessorTest, RestoredStateSavesToIdenticalBytesAndIsNoEdit)
{
    // The fixed seed gives the same parameter values in every run, so a failure can be repeated.
    juce::Random random (17);
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    // Lets work queued by the parameter changes finish before saving; otherwise the state could
    // still change after the reference bytes are taken.
    pumpMessages (600);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    // Two empty or nearly empty states would also compare equal, so the size is checked first.
    ASSERT_GT (saved.getSize(), 1000u);

    auto* notify = processor->getMainApvts().getParameter ("NotifyDAW");
    ASSERT_NE (notify, nullptr);
    // Read after the random values were set, so it is the value the saved state holds and the one
    // both restores must leave in place.
    const float notifyBefore = notify->getValue();

    juce::AudioProcessor* createPluginFilter();
    std::unique_ptr<RimbaltoAudioProcessor> fresh (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
    ASSERT_NE (fresh, nullptr);

    for (auto* target : { processor.get(), fresh.get() })
    {
        SCOPED_TRACE (target == processor.get() ? "same processor" : "fresh processor");
        target->setStateInformation (saved.getData(), (int) saved.getSize());
        pumpMessages (600);   // past the 250 ms poll for hidden changes

        juce::MemoryBlock again;
        target->getStateInformation (again);
        EXPECT_TRUE (again == saved);
        EXPECT_EQ (target->getMainApvts().getParameter ("NotifyDAW")->getValue(), notifyBefore);

        const auto& expected = processor->getParameters();
        const auto& actual = target->getParameters();
        ASSERT_EQ (expected.size(), actual.size());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (expected[i]->getCurrentValueAsText(), actual[i]->getCurrentValueAsText()) << expected[i]->getName (64);
    }
}

// A pattern note the audio side took just before the host restores a state must not win over
// the state once the sequencer's timer sees it: the restored pattern plays, the view shows it.
TEST_F (ProcessorTest, ARestoredPatternWinsOverAPatternNoteJustBeforeTheRestore)
{
    auto* sequencer = processor->midiManager.getSequencer();
    ASSERT_NE (sequencer, nullptr);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    ASSERT_EQ (sequencer->getCurrentPattern(), 0);

    // Note 17 is pattern 6 by name, which is index 5 here because getCurrentPattern counts from 0.
    midi.addEvent (juce::MidiMessage::noteOn (1, 17, (juce::uint8) 100), 0);   // pattern 6
    runBlock (blockSize);
    // The note is removed so that a later block cannot select pattern 6 once more.
    midi.clear();
    ASSERT_EQ (sequencer->getCurrentPattern(), 5);

    // The shared tick runs on a clock moved by hand: the restore settles on its ticks, then the
    // sequencer's timer surely runs, however slow the machine.
    ManualTickerClock clock;
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    // The limit of 500 ticks turns a restore that never ends into a failed assertion below instead
    // of a test that hangs.
    for (int tick = 0; tick < 500 && processor->isRestoreRunning(); ++tick)
    {
        pumpMessages (10);
        clock.ownTimerAfter (SharedTicker::frameMs);
    }
    ASSERT_FALSE (processor->isRestoreRunning());
    // The pattern is checked after several further idle ticks, because a late timer run is what
    // could bring the old note back.
    for (int tick = 0; tick < 3; ++tick)
    {
        pumpMessages (10);
        clock.ownTimerAfter (SharedTicker::idleTickMs);
    }
    EXPECT_EQ (sequencer->getCurrentPattern(), 0);
    EXPECT_EQ ((int) processor->getAppState().getProperty ("guiActivePattern"), 0);
}
