// The processor as a host sees it: identity, buses, parameters, the audio block's guarantees.
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"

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
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 32);
    EXPECT_EQ (processor->getParameters().size(), 3406);
}

TEST_F (ProcessorTest, RefusesMonoOrDisabledBuses)
{
    auto layout = processor->getBusesLayout();
    EXPECT_TRUE (processor->checkBusesLayoutSupported (layout));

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
            prepare (rate, juce::jmax (size, 1));
            output.setSize (processor->getTotalNumOutputChannels(), size, false, false, true);
            output.clear();
            {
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
    juce::MidiBuffer original (midi);

    runBlock (blockSize);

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
    EXPECT_EQ (processor->getNameForMidiNoteNumber (11, 1), "Seq MUTE");
    EXPECT_EQ (processor->getNameForMidiNoteNumber (12, 1), "Pattern 1");
    EXPECT_EQ (processor->getNameForMidiNoteNumber (27, 1), "Pattern 16");
}

TEST_F (ProcessorTest, StateRoundTripsAndWrongVersionIsRefused)
{
    setParameter ("Volume3", -12.0f);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    setParameter ("Volume3", 0.0f);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -12.0f, 1.0e-3f);

    auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    tree.getChildWithName ("StateVars").setProperty ("Version", 1999, nullptr);
    juce::MemoryOutputStream badVersion;
    tree.writeToStream (badVersion);
    setParameter ("Volume3", -3.0f);
    processor->setStateInformation (badVersion.getData(), (int) badVersion.getDataSize());
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -3.0f, 1.0e-3f);
    EXPECT_EQ (processor->settings.alertText, "Problem with saved state!");

    const char garbage[] = "not a state at all";
    processor->setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_NEAR (processor->getMainApvts().getRawParameterValue ("Volume3")->load(), -3.0f, 1.0e-3f);
}
