// The hold counts the voice asks its amplitude envelopes for, capped at a run's length: the
// capped count is the plain count or the cap, whichever is smaller, so a run never outlasts
// the hold and a hold never cuts a run short.
#include "layers/LayerAmpEnvelope.h"
#include "layers/LayerPadAmpEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    struct HoldCase { float holdSamples, rateMultiplier; int limit; };

    const HoldCase holdCases[] {
        { 100000.0f, 0.91875f, 256 }, { 300.0f, 0.91875f, 256 }, { 256.0f, 1.0f, 256 }, { 257.0f, 1.0f, 256 },
        { 255.5f, 1.0f, 256 }, { 40.0f, 2.0f, 256 }, { 9.0f, 1.0f, 8 }, { 8.0f, 1.0f, 8 }, { 2.5f, 0.5f, 8 },
        { 1.0e7f, 1.37f, 200 }, { 235.2f, 0.91875f, 256 }, { 0.5f, 1.0f, 16 }
    };
}

TEST (LayerAmpEnvelope, CappedHoldCountIsThePlainCountCapped)
{
    for (const auto& c : holdCases)
    {
        LayerAmpEnvelope smoothing;
        smoothing.setSampleRate (44100.0f);
        smoothing.setRateMultiplier (c.rateMultiplier);
        smoothing.setParameters (0.0f, c.holdSamples, 0.01f);
        smoothing.start();

        LayerPadAmpEnvelope pad;
        pad.setSampleRate (44100.0f);
        pad.setRateMultiplier (c.rateMultiplier);
        pad.setParameters (0.0f, c.holdSamples, 0.1f, 0.1f);
        pad.recalculateRates();
        pad.start();
        pad.getNextSample();   // the instant attack reaches the hold

        // Walk each hold down in runs of the capped count, as a voice does.
        for (int run = 0; run < 4; ++run)
        {
            const int plain = smoothing.stepsLeftInHold(), capped = smoothing.stepsLeftInHold (c.limit);
            ASSERT_EQ (capped, std::min (c.limit, plain)) << c.holdSamples << " run " << run;

            const int padPlain = pad.stepsLeftInHold(), padCapped = pad.stepsLeftInHold (c.limit);
            ASSERT_EQ (padCapped, std::min (c.limit, padPlain)) << c.holdSamples << " run " << run;

            if (capped > 0)
                smoothing.skipHoldSteps (capped);

            if (padCapped > 0)
                pad.skipHoldSteps (padCapped);
        }
    }
}
