// Blocks longer than the prepared size, as VST2 hosts and some audio devices pass them: the
// instrument must sound exactly as with the same audio passed in blocks of the prepared size.
// The scene exercises what depends on block boundaries: host notes at offsets beyond the
// prepared size, the step sequencer on its own clock, a pad on a host output, the delay send,
// and (with "OutputMidi") the notes the sequencer sends back to the host.
#include "pads/PadTestSupport.h"
#include "support/RealtimeGuard.h"
#include "midi/PatternStore.h"
#include "midi/SequencerProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

class LongBlockTest : public PadRig
{
protected:
    static constexpr int preparedSize = 256;
    static constexpr int totalSamples = 48000;
    juce::MidiBuffer partMidi;

    struct Render
    {
        juce::AudioBuffer<float> audio;
        std::vector<std::pair<int, juce::MidiMessage>> midiOut;
    };

    void setSequencerParameter (const juce::String& id, float value)
    {
        auto& parameters = processor->midiManager.getSequencer()->getSequencerApvts();
        auto* parameter = parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A fresh instrument with the scene, prepared for 256 samples, played in blocks of hostBlock;
    // with `split`, each of those is passed as consecutive blocks of at most the prepared size.
    Render render (int hostBlock, bool split, bool outputMidi)
    {
        processor.reset();
        processor.reset (dynamic_cast<RimbaltoAudioProcessor*> (createPluginFilter()));
        prepare (48000.0, preparedSize);

        giveLayers (0, 1);
        dropFiles (1, { sample ("snare.wav", 230.0, 9600) });
        pad (1).getPadTree().setProperty (StateIds::Output, 6, nullptr);   // host output bus 1
        setParameter ("PadSend10", 0.0f);
        setParameter ("SendIsOn0", 1.0f);
        processor->settings.outputMidi.store (outputMidi);

        auto& sequencer = *processor->midiManager.getSequencer();
        auto& edit = sequencer.getPatternStore().getEditCopy();
        const int row = PatternStore::findRowForNote (edit, pad (0).getMidiNote());
        for (int step : { 0, 3, 6, 9, 13 })
            PatternStore::setVelocity (edit, row, step, 90 + step, 0);
        sequencer.commitPatternEdit (false, row);
        setSequencerParameter ("SeqSync", 0.0f);
        setSequencerParameter ("SeqBpmManual", 137.0f);
        setSequencerParameter ("SeqPlayManual", 1.0f);

        // Host notes on pad 1 at absolute sample positions, some past the prepared size.
        const std::pair<int, int> notes[] = { { 600, 127 }, { 1700, 80 }, { 2047, 100 }, { 7000, 60 }, { 30001, 110 } };

        Render result;
        result.audio.setSize (processor->getTotalNumOutputChannels(), totalSamples);
        juce::AudioBuffer<float> block (processor->getTotalNumOutputChannels(), hostBlock);
        midi.ensureSize (8192);
        partMidi.ensureSize (8192);

        for (int start = 0; start < totalSamples; start += hostBlock)
        {
            const int length = juce::jmin (hostBlock, totalSamples - start);
            block.setSize (block.getNumChannels(), length, false, false, true);
            block.clear();
            midi.clear();
            for (auto [time, velocity] : notes)
                if (time >= start && time < start + length)
                    midi.addEvent (juce::MidiMessage::noteOn (1, pad (1).getMidiNote(), (juce::uint8) velocity), time - start);

            const int step = split ? preparedSize : length;
            for (int part = 0; part < length; part += step)
            {
                const int partLength = juce::jmin (step, length - part);
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), part, partLength);
                partMidi.clear();
                partMidi.addEvents (midi, part, partLength, -part);
                {
                    RealtimeGuard guard;
                    processor->processBlock (view, partMidi);
                    EXPECT_EQ (guard.allocations(), 0) << "block at " << start + part;
                }
                for (const auto metadata : partMidi)
                    result.midiOut.emplace_back (start + part + metadata.samplePosition, metadata.getMessage());
            }

            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                result.audio.copyFrom (ch, start, block, ch, 0, length);
        }

        return result;
    }
};

TEST_F (LongBlockTest, SoundsAsThePreparedSizeWouldSampleBySample)
{
    for (bool outputMidi : { false, true })
    {
        SCOPED_TRACE (outputMidi ? "MIDI output on" : "MIDI output off");

        for (int hostBlock : { 1024, 1000, 4096, 257 })
        {
            SCOPED_TRACE ("host block " + juce::String (hostBlock));
            const auto reference = render (hostBlock, true, outputMidi);
            ASSERT_GT (reference.audio.getMagnitude (0, 0, totalSamples), 0.1f);
            ASSERT_GT (reference.audio.getMagnitude (2, 0, totalSamples), 0.1f);   // pad 1 on host output 2
            const auto longBlocks = render (hostBlock, false, outputMidi);

            int differing = 0, first = -1, firstChannel = -1;
            for (int ch = 0; ch < reference.audio.getNumChannels(); ++ch)
                for (int i = 0; i < totalSamples; ++i)
                    if (reference.audio.getSample (ch, i) != longBlocks.audio.getSample (ch, i) && differing++ == 0)
                    {
                        first = i;
                        firstChannel = ch;
                    }
            EXPECT_EQ (differing, 0) << "first at sample " << first << " of channel " << firstChannel;

            ASSERT_EQ (longBlocks.midiOut.size(), reference.midiOut.size());
            for (size_t e = 0; e < reference.midiOut.size(); ++e)
            {
                EXPECT_EQ (longBlocks.midiOut[e].first, reference.midiOut[e].first) << "event " << e;
                EXPECT_EQ (longBlocks.midiOut[e].second.getDescription(), reference.midiOut[e].second.getDescription());
            }
        }
    }
}
