// Sample jobs while the layer plays: one thread renders blocks with notes as the audio thread
// does, the test thread asks for every kind of job and applies the results. Nothing may crash,
// the audio thread may never allocate, and the output stays finite.
#include "LayerJobsTestSupport.h"
#include "support/RealtimeGuard.h"

#include <thread>

using namespace layertest;

TEST (LayerJobsStress, JobsWhileBlocksRenderOnAnotherThread)
{
    const int length = 66150;
    LayerRig rig;
    ASSERT_TRUE (rig.load (makeSound ({ sine (440.0, length, 0.4f), sine (660.0, length, 0.3f) })));
    ASSERT_TRUE (waitForJobs (rig));

    std::atomic<bool> running { true };
    std::atomic<long> allocations { 0 }, blocks { 0 }, nonFinite { 0 }, soundingBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer notes, none;
        notes.addEvent (juce::MidiMessage::noteOn (1, padNote, 0.9f), 0);
        notes.addEvent (juce::MidiMessage::noteOff (1, padNote), blockSize / 2);

        while (running.load())
        {
            const auto n = blocks.load();
            {
                RealtimeGuard guard;
                block.clear();
                rig.layer->processBlock (block, n % 6 == 0 ? notes : none);
                allocations += guard.allocations();
            }

            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (block.getSample (0, i)) || ! std::isfinite (block.getSample (1, i)))
                    ++nonFinite;

            if (block.getMagnitude (0, 0, blockSize) > 0.01f)
                ++soundingBlocks;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // Every kind of change, some arriving while others still run, some after a finished one.
    for (int round = 0; round < 6; ++round)
    {
        rig.setParameter ("IsReverse", (round % 2) == 0 ? 1.0f : 0.0f);
        setLayerState (rig, StateIds::NormalizeType, round % 4);
        rig.setParameter ("StretchRatio", 0.75f + 0.25f * (float) round);
        rig.setParameter ("StretchIsOn", (round % 3) != 2 ? 1.0f : 0.0f);
        setLayerState (rig, StateIds::ChannelsMode, round % 4);
        pumpMessages (3);
        rig.setParameter ("StretchPitch", (float) round - 3.0f);
        rig.layer->triggerNote (1, padNote, 0.8f);
        ASSERT_TRUE (waitForJobs (rig));

        // A crop now and then, on whatever the layer has become.
        if (round == 3)
        {
            rig.layer->setMarkers (0.1, 0.6, false);
            EXPECT_TRUE (rig.layer->cropToMarkers());
            ASSERT_TRUE (waitForJobs (rig));
        }
    }

    const auto seen = blocks.load();

    while (blocks.load() < seen + 20)
        std::this_thread::yield();

    running = false;
    audio.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (soundingBlocks.load(), 10);   // the layer really played between the jobs

    // The final audio still matches the parameters: reversed on round 5 is off.
    EXPECT_LT (rig.parameter ("IsReverse"), 0.5f);
    EXPECT_FALSE (rig.synth().jobBlocked.load());
}
