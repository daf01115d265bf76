// An offline render right after a host restores the state (an export as the project opens)
// holds the first note: the block waits for the kit still loading. A real-time block never
// waits for it.
#include <thread>
#include "pads/PadTestSupport.h"

class OfflineRenderTest : public PadRig
{
protected:
    // The processor as the VST3 wrapper makes it: the wrapper holds the callback lock around
    // each block, as every host-facing wrapper does.
    void SetUp() override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        PadRig::SetUp();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_VST3);
    }

    // The state of a processor with a sample on the first pad; the pad is then emptied, so a
    // restore of the state has a sample to load.
    juce::MemoryBlock stateWithASample()
    {
        dropFiles (0, { sample ("kick.wav", 100.0, 48000) });
        EXPECT_EQ (pad (0).getNumLayers(), 1);
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        pad (0).resetPad();
        pumpMessages (50);
        EXPECT_EQ (pad (0).getNumLayers(), 0);
        return state;
    }

    // As a host's audio thread does: restores the state, then renders one block with a note at
    // its start. Returns the block's peak on the main output.
    void restoreAndRender (const juce::MemoryBlock& state, bool offline, float& peak, juce::WaitableEvent& done)
    {
        processor->setStateInformation (state.getData(), (int) state.getSize());
        processor->setNonRealtime (offline);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, pad (0).getMidiNote(), (juce::uint8) 127), 0);
        output.clear();
        {
            const juce::ScopedLock wrapperLock (processor->getCallbackLock());
            if (! processor->isSuspended())
                runBlock (blockSize);
        }
        peak = output.getMagnitude (0, 0, blockSize);
        done.signal();
    }

    // A host's audio thread that restores a state holding a sample, then renders a block.
    void startHostBlock (bool offline)
    {
        const auto state = stateWithASample();
        audioStopped();
        host = std::thread ([this, state, offline] { restoreAndRender (state, offline, peak, done); });
    }

    float peak = -1.0f;
    juce::WaitableEvent done;
    std::thread host;
};

TEST_F (OfflineRenderTest, AnOfflineRenderWaitsForTheRestoredKitAndHoldsTheFirstNote)
{
    startHostBlock (true);

    // The restore and the load it starts need the message thread: it runs while the host waits.
    ASSERT_TRUE (waitFor ([&] { return done.wait (0); }, 30000));
    host.join();

    EXPECT_EQ (pad (0).getNumLayers(), 1);
    EXPECT_GT (peak, 0.1f);
}

TEST_F (OfflineRenderTest, ARealTimeBlockNeverWaitsForALoad)
{
    startHostBlock (false);

    // The message thread is held here: a block that waited for the restore would never end.
    const bool returned = done.wait (20000);
    EXPECT_TRUE (returned);
    EXPECT_EQ (peak, 0.0f);   // the kit was still loading: nothing to play yet
    EXPECT_EQ (pad (0).getNumLayers(), 0);

    if (! returned)
        waitFor ([&] { return done.wait (0); }, 30000);
    host.join();

    // The restore completes once the message thread runs again.
    ASSERT_TRUE (waitFor ([&] { return pad (0).getNumLayers() == 1; }, 10000));
}
