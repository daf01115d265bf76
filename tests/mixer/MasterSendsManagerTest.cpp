/*
 * Checks where bus and send signals end up in the host's output buffer, what a reset request does
 * to them, and that a fully loaded mixer does not allocate while it runs. Routing is set as a
 * property on a bus tree, a block is fed and processed, and the output is read back per stereo
 * pair. Each runBlock returns a reference to the same rig.output, so a result has to be checked
 * before the next block overwrites it. Calls to addToSend made outside runBlock accumulate,
 * because only runBlock clears the mixer's buffers.
 */
#include "tests/mixer/MixerRig.h"
#include "support/RealtimeGuard.h"
#include "support/TestPlayHead.h"

namespace
{
    // Level on channel 0 and 1 of host output bus busIndex (stereo layout: channels 2b, 2b + 1).
    std::pair<float, float> hostBusLevel (const juce::AudioBuffer<float>& out, int busIndex)
    {
        const int first = 2 * busIndex;
        // A pair that is not wholly inside the buffer reads as silence, so a signal expected there
        // fails the comparison instead of reading out of range. Bus 2, for example, needs channels
        // 4 and 5.
        if (first + 1 >= out.getNumChannels())
            return { 0.0f, 0.0f };
        return { out.getSample (first, out.getNumSamples() - 1), out.getSample (first + 1, out.getNumSamples() - 1) };
    }
}

TEST (MasterSendsManager, BusOutputRoutesToHostBusesOrTheMaster)
{
    // Output 0 means the master, which leaves on host bus 0, and output n means host bus n - 1.
    // Values are clamped to 0..16 first, so 40 becomes 16 and lands on host bus 15, while -1
    // becomes the master. If the target bus is absent, mono or beyond the block's channels, the
    // signal goes to the master and is not lost.
    struct RouteCase
    {
        const char* name;
        bool standalone;
        int numStereo, numMono, blockChannels;   // blockChannels -1: the whole layout
        int busOutput;
        int expectedHostBus;                     // where bus 1's signal must appear
    };

    for (auto c : { RouteCase { "into the master", false, 16, 0, -1, 0, 0 },
                    RouteCase { "output 3 is host bus 2", false, 16, 0, -1, 3, 2 },
                    RouteCase { "output 1 is host bus 0 without the master", false, 16, 0, -1, 1, 0 },
                    RouteCase { "40 is treated as 16", false, 16, 0, -1, 40, 15 },
                    RouteCase { "negative is the master", false, 16, 0, -1, -1, 0 },
                    RouteCase { "standalone: always the master", true, 1, 0, -1, 3, 0 },
                    RouteCase { "a bus the host left out falls back to the master", false, 4, 0, -1, 10, 0 },
                    RouteCase { "a mono bus falls back to the master", false, 2, 1, -1, 3, 0 },
                    RouteCase { "a block with fewer channels falls back", false, 16, 0, 8, 10, 0 } })
    {
        SCOPED_TRACE (c.name);
        MixerRig rig (c.standalone, c.numStereo, c.numMono);

        // Only the block shrinks; the layout still has 32 channels. Output 10 needs channels 18
        // and 19, which an 8-channel block lacks, so the fallback has to look at the buffer as
        // well as the layout.
        if (c.blockChannels > 0)
            rig.output.setSize (c.blockChannels, rig.blockSize);

        rig.mixer.getBus (1).getBusTree().setProperty (StateIds::Output, c.busOutput, nullptr);
        auto& out = rig.runBlock ([&] { rig.feedBus (1, 0.25f); });

        // Checking each stereo pair, not just the expected one, also catches a signal that is sent
        // to two places at once.
        for (int bus = 0; bus < out.getNumChannels() / 2; ++bus)
        {
            SCOPED_TRACE (bus);
            const float expected = bus == c.expectedHostBus ? 0.25f : 0.0f;
            EXPECT_FLOAT_EQ (hostBusLevel (out, bus).first, expected);
            EXPECT_FLOAT_EQ (hostBusLevel (out, bus).second, expected);
        }
    }
}

TEST (MasterSendsManager, BusOnAHostOutputSkipsTheMasterChain)
{
    MixerRig rig;
    rig.set ("VolumeBus0", -100.0f);   // a silent master must not silence a bus on its own output
    rig.mixer.getBus (2).getBusTree().setProperty (StateIds::Output, 5, nullptr);
    // The master volume takes part of this block to ramp down, so only the second block can show
    // exact silence on host bus 0. Bus 0 is fed as well, to give the master something to silence.
    rig.runBlock ([&] { rig.feedBus (2, 0.5f); rig.feedBus (0, 0.5f); });
    auto& out = rig.runBlock ([&] { rig.feedBus (2, 0.5f); rig.feedBus (0, 0.5f); });

    EXPECT_FLOAT_EQ (hostBusLevel (out, 4).first, 0.5f);
    EXPECT_FLOAT_EQ (hostBusLevel (out, 0).first, 0.0f);
    EXPECT_EQ (rig.mixer.getBusOutput (2), 5);
    EXPECT_EQ (rig.mixer.getBusOutput (1), 0);
}

TEST (MasterSendsManager, MasterCarriesTheSumOfPadsAndBuses)
{
    MixerRig rig;
    // All three feeds share one block: bus 0 holds 0.1 of its own, and buses 1 and 4 are added to
    // it, 0.1 + 0.2 + 0.3 = 0.6.
    auto& out = rig.runBlock ([&] { rig.feedBus (0, 0.1f); rig.feedBus (1, 0.2f); rig.feedBus (4, 0.3f); });
    EXPECT_NEAR (hostBusLevel (out, 0).first, 0.6f, 1.0e-6f);
    EXPECT_NEAR (hostBusLevel (out, 0).second, 0.6f, 1.0e-6f);
    EXPECT_EQ (out.getMagnitude (2, 0, rig.blockSize), 0.0f);
}

TEST (MasterSendsManager, StandaloneReportsEveryBusOnTheMaster)
{
    MixerRig rig (true, 1);
    // The tree accepts the 7, but the effective routing reported by the mixer stays 0.
    rig.mixer.getBus (3).getBusTree().setProperty (StateIds::Output, 7, nullptr);
    EXPECT_EQ (rig.mixer.getBusOutput (3), 0);
}

TEST (MasterSendsManager, SendOffTakesNoInput)
{
    MixerRig rig;
    juce::AudioBuffer<float> pad (2, rig.blockSize);
    pad.clear();
    pad.setSample (0, 0, 1.0f);

    rig.mixer.addToSend (0, pad, 1.0f);
    EXPECT_EQ (rig.mixer.getSendBuffer (0).getMagnitude (0, rig.blockSize), 0.0f);

    rig.set ("SendIsOn0", 1.0f);
    // Two adds of 0.5 make 1.0 because nothing clears the send buffer in between. It also shows
    // that the earlier add was dropped and not held back, since that would give 2.0.
    rig.mixer.addToSend (0, pad, 0.5f);
    rig.mixer.addToSend (0, pad, 0.5f);
    EXPECT_FLOAT_EQ (rig.mixer.getSendBuffer (0).getSample (0, 0), 1.0f);
}

TEST (MasterSendsManager, ResetRequestSilencesOneBlock)
{
    MixerRig rig;
    rig.mixer.requestSendsReset();
    rig.mixer.requestSendsReset();   // collapses into one

    // The request waits until the mixer processes a block, and that block comes out silent even
    // though both buses are fed. The following block must pass at full level, so a second pending
    // reset would show up here.
    auto& first = rig.runBlock ([&] { rig.feedBus (0, 0.5f); rig.feedBus (2, 0.5f); });
    EXPECT_EQ (first.getMagnitude (0, rig.blockSize), 0.0f);

    auto& second = rig.runBlock ([&] { rig.feedBus (0, 0.5f); });
    EXPECT_FLOAT_EQ (hostBusLevel (second, 0).first, 0.5f);
}

TEST (MasterSendsManager, ResetRequestClearsTheDelayTail)
{
    MixerRig rig;
    rig.set ("SendIsOn0", 1.0f);
    rig.set ("DelayTimeFree0", 0.05f);
    rig.set ("DelayFeedback0", 0.0f);

    juce::AudioBuffer<float> pad (2, rig.blockSize);
    pad.clear();
    pad.setSample (0, 0, 1.0f);
    pad.setSample (1, 0, 1.0f);

    for (int i = 0; i < 100; ++i)
        rig.runBlock ([] {});

    // The impulse goes to the send only and no bus is fed, so whatever the next blocks output
    // comes from the send. The peak search starts after this block.
    rig.runBlock ([&] { rig.mixer.addToSend (0, pad, 1.0f); });

    float before = 0.0f;
    for (int i = 0; i < 20; ++i)
        before = juce::jmax (before, rig.runBlock().getMagnitude (0, rig.blockSize));
    EXPECT_GT (before, 0.1f);

    rig.mixer.requestSendsReset();
    rig.runBlock();

    float after = 0.0f;
    for (int i = 0; i < 20; ++i)
        after = juce::jmax (after, rig.runBlock().getMagnitude (0, rig.blockSize));
    EXPECT_EQ (after, 0.0f);
}

TEST (MasterSendsManager, RealtimeWithEveryBusAndSendOn)
{
    MixerRig rig;

    for (int bus = 0; bus < 5; ++bus)
    {
        const juce::String suffix = "Bus" + juce::String (bus);
        for (auto key : { "DistortionIsOn", "FilterIsOn", "CompIsOn", "TransientIsOn" })
            rig.set (key + suffix, 1.0f);
        // Switching a stage on is not enough to exercise it: 16 bits, for instance, leaves the
        // signal unquantised. The amounts here give the stages real work to do.
        rig.set ("BitCrusherBits" + suffix, 8.0f);
        rig.set ("BitCrusherRate" + suffix, 0.5f);
        rig.set ("WaveShaperDrive" + suffix, 0.5f);
        rig.set ("RingDepth" + suffix, 0.5f);
        rig.set ("CompThreshold" + suffix, -20.0f);
        rig.set ("CompRatio" + suffix, 4.0f);
        rig.set ("TransientAttack" + suffix, 0.5f);
        rig.mixer.getBus (bus).getBusTree().setProperty (StateIds::WaveShaperType, 2, nullptr);
        rig.mixer.getBus (bus).getBusTree().setProperty (StateIds::FilterMode, 8, nullptr);
        rig.mixer.getBus (bus).getBusTree().setProperty (StateIds::TransientCliperType, 1, nullptr);
    }

    rig.mixer.getBus (3).getBusTree().setProperty (StateIds::Output, 4, nullptr);
    rig.set ("SendIsOn0", 1.0f);
    rig.set ("SendIsOn1", 1.0f);
    rig.set ("DelaySyncIsOn0", 1.0f);
    rig.mixer.getSend (1).getSendTree().setProperty (StateIds::SendType, 1, nullptr);

    TestPlayHead playHead;
    playHead.setTempo (100.0);
    playHead.setTimeSignature (3, 4);

    auto noise = [&]
    {
        // A fixed seed inside the lambda makes each block carry the same noise, between -0.5 and
        // 0.5, so runs are repeatable.
        juce::Random random (1);
        for (int bus = 0; bus < 5; ++bus)
        {
            auto& buffer = rig.mixer.getBusBuffer (bus);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < rig.blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            rig.mixer.markBusUsed (bus);
        }
        rig.mixer.addToSend (0, rig.mixer.getBusBuffer (1), 0.5f);
        rig.mixer.addToSend (1, rig.mixer.getBusBuffer (2), 0.5f);
    };

    rig.runBlock (noise, &playHead);   // first block outside the guard

    for (auto graph : { 0, 1 })
    {
        // The graph is switched before the guard exists, so allocations made by the property write
        // are not counted against the audio blocks. Each graph gets its own guard and its own
        // count.
        rig.mixer.getSendsTree().setProperty (StateIds::Graph, graph, nullptr);
        RealtimeGuard guard;
        for (int i = 0; i < 20; ++i)
            rig.runBlock (noise, &playHead);
        EXPECT_EQ (guard.allocations(), 0) << "graph " << graph;
    }

    EXPECT_TRUE (std::isfinite (rig.output.getMagnitude (0, rig.blockSize)));
}
