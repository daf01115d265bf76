// The mixer inside the instrument: the processor's blocks with every bus and send on.
#include "support/ProcessorFixture.h"
#include "support/RealtimeGuard.h"

class MixerInProcessor : public ProcessorFixture {};

TEST_F (MixerInProcessor, BlocksWithEveryBusAndSendOnDoNotAllocate)
{
    for (int bus = 0; bus < 5; ++bus)
    {
        const juce::String suffix = "Bus" + juce::String (bus);
        for (auto key : { "DistortionIsOn", "FilterIsOn", "CompIsOn", "TransientIsOn" })
            setParameter (key + suffix, 1.0f);
        setParameter ("BitCrusherBits" + suffix, 10.0f);
        setParameter ("CompRatio" + suffix, 4.0f);
    }

    auto& mixer = processor->masterSendsManager;
    mixer.getBus (2).getBusTree().setProperty (StateIds::Output, 3, nullptr);
    setParameter ("SendIsOn0", 1.0f);
    setParameter ("SendIsOn1", 1.0f);
    setParameter ("DelaySyncIsOn0", 1.0f);
    mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, 1, nullptr);
    processor->setPlayHead (&playHead);
    playHead.setTempo (128.0);

    runBlock (blockSize);

    for (int graph : { 0, 1 })
    {
        mixer.getSendsTree().setProperty (StateIds::Graph, graph, nullptr);
        RealtimeGuard guard;
        for (int i = 0; i < 20; ++i)
            runBlock (blockSize);
        EXPECT_EQ (guard.allocations(), 0) << "graph " << graph;
    }
}

// A bus fader moved while nothing plays: the next hit on a pad routed to that bus comes out at
// the fader's new level from its first sample, as a pad's or the master's volume does; no leak
// at the old level, no fade-in.
TEST_F (MixerInProcessor, ABusFaderMovedInSilenceSetsTheLevelOfTheNextHitAtOnce)
{
    struct FaderCase { const char* name; float fromDb, toDb; };
    const FaderCase cases[] = { { "lowered", 0.0f, -12.0f }, { "raised", -12.0f, 0.0f }, { "closed", 0.0f, -100.0f } };

    auto& pad = *processor->padsManager.pads[0];
    pad.getPadTree().setProperty (StateIds::Output, 1, nullptr);   // into bus 1
    juce::AudioBuffer<float> hit (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (hit.getWritePointer (ch), 0.25f, blockSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setParameter ("VolumeBus1", c.fromDb);
        pad.setInjectedSignal (&hit);
        for (int i = 0; i < 4; ++i)
            runBlock (blockSize);
        const float levelBefore = output.getSample (0, blockSize - 1);

        // Silence, then the fader moves, then more silence.
        pad.setInjectedSignal (nullptr);
        for (int i = 0; i < 4; ++i)
            runBlock (blockSize);
        setParameter ("VolumeBus1", c.toDb);
        for (int i = 0; i < 4; ++i)
            runBlock (blockSize);

        pad.setInjectedSignal (&hit);
        runBlock (blockSize);
        const float expected = levelBefore * juce::Decibels::decibelsToGain (c.toDb - c.fromDb, -100.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i : { 0, 1, 100, 237, blockSize - 1 })
                EXPECT_NEAR (output.getSample (ch, i), expected, 1.0e-4f) << "channel " << ch << ", sample " << i;
    }
    pad.setInjectedSignal (nullptr);
}
