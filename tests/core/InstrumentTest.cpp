// The whole instrument from the outside: samples on pads, host MIDI and the step sequencer
// making sound through the pads, buses and master, without allocating on the audio thread.
#include "pads/PadTestSupport.h"
#include "support/RealtimeGuard.h"
#include "midi/PatternStore.h"
#include "midi/SequencerProcessor.h"

class InstrumentTest : public PadRig
{
protected:
    float peakOfChannels (int first, int count)
    {
        float peak = 0.0f;
        for (int ch = first; ch < first + count; ++ch)
            peak = juce::jmax (peak, output.getMagnitude (ch, 0, output.getNumSamples()));
        return peak;
    }

    // Runs blocks for about the given time and returns the loudest sample of two channels.
    float playFor (double seconds, int firstChannel)
    {
        float peak = 0.0f;
        const int blocks = (int) std::ceil (seconds * sampleRate / blockSize);
        for (int i = 0; i < blocks; ++i)
        {
            RealtimeGuard guard;
            runBlock (blockSize);
            EXPECT_EQ (guard.allocations(), 0);
            midi.clear();
            peak = juce::jmax (peak, peakOfChannels (firstChannel, 2));
        }
        return peak;
    }
};

TEST_F (InstrumentTest, HostNotesPlayPadsIntoTheirDestinations)
{
    dropFiles (0, { sample ("kick.wav", 100.0) });
    dropFiles (1, { sample ("snare.wav", 200.0) });
    ASSERT_EQ (pad (0).getNumLayers(), 1);
    pad (1).getPadTree().setProperty (StateIds::Output, 6, nullptr);   // host output bus 1

    EXPECT_EQ (playFor (0.05, 0), 0.0f);

    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
    EXPECT_GT (playFor (0.05, 0), 0.1f);
    EXPECT_EQ (peakOfChannels (2, 2), 0.0f);

    playFor (0.2, 0);   // let the first sound end
    midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 127), 0);
    EXPECT_GT (playFor (0.05, 2), 0.1f);
}

TEST_F (InstrumentTest, TheSequencerPlaysAPadOnItsOwnClock)
{
    dropFiles (0, { sample ("kick.wav", 100.0) });

    ASSERT_NE (processor->midiManager.getSequencer(), nullptr);
    auto& sequencer = *processor->midiManager.getSequencer();
    auto& store = sequencer.getPatternStore();
    auto& edit = store.getEditCopy();
    const int row = PatternStore::findRowForNote (edit, pad (0).getMidiNote());
    ASSERT_GE (row, 0);
    PatternStore::setVelocity (edit, row, 0, 127, 0);
    PatternStore::setProbability (edit, row, 0, 100, 0);
    sequencer.commitPatternEdit (false, row);

    auto& parameters = sequencer.getSequencerApvts();
    auto setPlain = [&] (const juce::String& id, float value)
    {
        auto* parameter = parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    setPlain ("SeqSync", 0.0f);
    setPlain ("SeqPlayManual", 1.0f);

    EXPECT_GT (playFor (0.25, 0), 0.1f);
    setPlain ("SeqPlayManual", 0.0f);
}

TEST_F (InstrumentTest, ACutGroupChokesThePadsItCuts)
{
    dropFiles (0, { sample ("hat-open.wav", 100.0, 48000) });   // a second long
    dropFiles (1, { sample ("hat-closed.wav", 200.0, 4800) });
    pad (0).getPadTree().setProperty (StateIds::Output, 6, nullptr);   // host bus 1
    pad (0).getPadTree().setProperty (StateIds::CutBy, 2, nullptr);
    pad (1).getPadTree().setProperty (StateIds::Cut, 2, nullptr);

    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
    EXPECT_GT (playFor (0.1, 2), 0.1f);

    // The closed hat cuts the open one: its bus falls silent while its sample would still play.
    midi.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8) 127), 0);
    playFor (0.05, 2);
    EXPECT_EQ (playFor (0.05, 2), 0.0f);
}
