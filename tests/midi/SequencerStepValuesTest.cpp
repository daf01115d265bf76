// The values of a step (pan, pitch, cents, filter) reach the pad in time also when blocks are
// long against a step: the block in which the step starts has them, whether or not it began
// close to the step boundary.
#include "SequencerTestSupport.h"

TEST (SequencerStepValues, TheBlockInWhichAStepStartsHasItsValuesWhenBlocksAreLong)
{
    // 4096-sample blocks at 133.2 BPM: the block that starts at step 3.3 runs past step 4, far
    // from the boundary at which a short block would hand the values over.
    SequencerHarness h;
    h.prepare (44100.0, 4096);
    h.hit (3, 4);
    PatternStore::setPan (h.edit(), 3, 4, -40, 0);
    PatternStore::setPitch (h.edit(), 3, 4, 5, 0);
    h.commit();
    h.startHost (133.2);

    const double samplesPerStep = 44100.0 * 60.0 / 133.2 / 4.0;
    const auto stepTime = static_cast<juce::int64> (4 * samplesPerStep);
    while (h.clock <= stepTime)
    {
        EXPECT_TRUE (h.stepValues[3].isNeutral.load());
        h.runBlock (4096);
    }

    EXPECT_EQ (h.stepValues[3].pan.load(), -40);
    EXPECT_EQ (h.stepValues[3].pitch.load(), 5);
}
