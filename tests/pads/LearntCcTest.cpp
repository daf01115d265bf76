// A learnt MIDI CC is heard from the block that carries it: a pad playing a steady tone, a CC
// that turns a volume down at the block's first sample, and the end of that same block is
// already silent (every volume ramp is 5 ms, 240 samples at 48 kHz). No message loop runs in
// between, as in an offline render: what the engine hears cannot wait for the timer that later
// tells the host.
#include "PadTestSupport.h"

class LearntCcTest : public PadRig
{
protected:
    static float rmsOfTail (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = buffer.getNumSamples() - numSamples; i < buffer.getNumSamples(); ++i)
                sum += (double) buffer.getSample (ch, i) * buffer.getSample (ch, i);
        return (float) std::sqrt (sum / (2.0 * numSamples));
    }

    void sendCc (int controller, int value)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        runBlock (blockSize);
        midi.clear();
    }

    // Learns CC 21 for the control, plays pad 1 and turns the control to 0 by the CC.
    void expectHeardInTheSameBlock (const juce::String& key, int group)
    {
        prepare (48000.0, 512);
        std::vector<std::unique_ptr<LoadedSound>> sounds;
        auto tree = padTreeWithLayers ({ sample ("tone.wav", 200.0, 96000) }, sounds);
        ASSERT_TRUE (pad (0).applyLoadedPadTree (tree, false, sounds));
        ASSERT_TRUE (waitFor ([&] { return ! pad (0).isBusy (false); }));

        auto& manager = processor->midiManager;
        manager.startCcLearn (key, group);
        sendCc (21, 100);
        manager.publishPending();
        ASSERT_EQ (manager.getCcForParameter (key, group), 21);

        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        for (int b = 0; b < 6; ++b)
        {
            runBlock (blockSize);
            midi.clear();
        }
        const float before = rmsOfTail (output, 128);
        ASSERT_GT (before, 0.05f);

        sendCc (21, 0);
        EXPECT_LT (rmsOfTail (output, 128), before * 0.001f) << key << " of group " << group << " still sounds";
    }
};

TEST_F (LearntCcTest, PadVolume)    { expectHeardInTheSameBlock ("Volume", 1); }
TEST_F (LearntCcTest, LayerVolume)  { expectHeardInTheSameBlock ("Volume", 2); }
TEST_F (LearntCcTest, MasterVolume) { expectHeardInTheSameBlock ("Volume", 4); }
