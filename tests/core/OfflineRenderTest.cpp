// An offline render right after a host restores the state (an export as the project opens)
// holds the first note: the block waits for the kit still loading, also when it arrives while
// the load takes the pads over. A real-time block never waits for it.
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

    // As a host's audio thread does: restores the state (when one is given), then renders one
    // block with a note at its start. Returns the block's peak on the main output.
    void restoreAndRender (const juce::MemoryBlock& state, bool offline, float& peak, juce::WaitableEvent& done)
    {
        if (state.getSize() > 0)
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

// Holds the message thread at the end of a kit load, where the pads are taken over and the
// audio side is still held, and meanwhile lets the host's thread render a block. It listens on
// a handle of its own to the app state, so it is called after the processor's listener: for
// the processor the load has ended, yet the pads are not handed back to the audio side.
class LoadEndHold : public juce::ValueTree::Listener
{
public:
    LoadEndHold (RimbaltoAudioProcessor& p, std::function<void()> renderOnHost, int holdMs)
        : processor (p), watched (p.getAppState()), render (std::move (renderOnHost)), maxHoldMs (holdMs)
    {
        watched.addListener (this);
    }

    ~LoadEndHold() override
    {
        watched.removeListener (this);
        if (host.joinable())
            host.join();
    }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (property != StateIds::stateKitLoading || (bool) tree[property] || ! processor.isSuspendedForLoad() || reached)
            return;

        reached = true;
        host = std::thread ([this] { render(); done.signal(); });
        blockEndedWhileHeld = done.wait (maxHoldMs);
    }

    RimbaltoAudioProcessor& processor;
    juce::ValueTree watched;
    std::function<void()> render;
    int maxHoldMs;
    bool reached = false, blockEndedWhileHeld = false;
    juce::WaitableEvent done;
    std::thread host;
};

TEST_F (OfflineRenderTest, ABlockArrivingWhileTheLoadTakesThePadsOverWaitsOfflineAndIsSilentInRealTime)
{
    const auto state = stateWithASample();
    for (const bool offline : { true, false })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        audioStopped();
        float blockPeak = -1.0f;
        juce::WaitableEvent blockDone;

        {
            // Offline, the block must not end while the load holds the pads, so the hold ends by
            // itself; a real-time block ends at once, and the hold waits for it however long.
            LoadEndHold hold (*processor, [&] { restoreAndRender ({}, offline, blockPeak, blockDone); }, offline ? 300 : 20000);
            processor->setStateInformation (state.getData(), (int) state.getSize());
            ASSERT_TRUE (waitFor ([&] { return hold.reached && blockDone.wait (0); }, 30000));

            EXPECT_EQ (hold.blockEndedWhileHeld, ! offline);
        }

        EXPECT_EQ (pad (0).getNumLayers(), 1);
        if (offline)
            EXPECT_GT (blockPeak, 0.1f);
        else
            EXPECT_EQ (blockPeak, 0.0f);   // the load held the pads: nothing played, nothing waited

        pad (0).resetPad();
        pumpMessages (50);
    }
}
