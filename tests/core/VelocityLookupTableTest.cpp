/*
 * Checks a velocity table against a reference curve computed here, first for its values and then
 * for how a new curve reaches the reader. A curve given to initialise is in use at once, while one
 * given to setCurve stays pending until trySwapPendingTable takes it. The last two tests play the
 * audio side: one counts allocations around swap and lookup, the other swaps and reads while a
 * second thread keeps setting curves.
 */
#include "core/VelocityLookupTable.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    // Computes (e^(kv) - 1) / (e^k - 1), which runs from 0 at v = 0 to 1 at v = 1. For curve 1 and
    // v 0.5, k is -8 and the result is 0.9817 / 0.9997 = 0.982; curve -1 gives 0.018.
    float exactCurve (float curve, float v)
    {
        const auto k = -8.0f * curve;
        // At k = 0 the formula would divide 0 by 0, so its limit, the straight line, is returned.
        return k == 0.0f ? v : (std::exp (k * v) - 1.0f) / (std::exp (k) - 1.0f);
    }
}

TEST (VelocityLookupTable, WithoutATableVelocityPassesThroughAsMagnitudeUpToOne)
{
    VelocityLookupTable table;

    EXPECT_FLOAT_EQ (table.lookup (0.3f), 0.3f);
    EXPECT_FLOAT_EQ (table.lookup (-0.4f), 0.4f);
    EXPECT_FLOAT_EQ (table.lookup (1.7f), 1.0f);
}

TEST (VelocityLookupTable, TableFollowsTheCurveAtEveryVelocity)
{
    struct Case { float curve, velocity, expected; };

    for (auto c : { Case { 0.0f, 0.3f, 0.3f },
                    Case { 1.0f, 0.5f, 0.982f },
                    Case { -1.0f, 0.5f, 0.018f },
                    Case { 0.5f, 0.0f, 0.0f },
                    Case { 0.5f, 1.0f, 1.0f },
                    Case { -0.25f, 1.0f, 1.0f },
                    Case { 1.0f, 2.5f, 1.0f },      // above 1 reads the value at 1
                    Case { -1.0f, -0.5f, 0.018f } })
    {
        SCOPED_TRACE (testing::Message() << "curve " << c.curve << " velocity " << c.velocity);
        VelocityLookupTable table;
        table.initialise (c.curve);
        EXPECT_NEAR (table.lookup (c.velocity), c.expected, 1.0e-3f);
    }

    // Between the 64 points the linear interpolation stays close to the exact curve.
    for (auto curve : { -1.0f, -0.3f, 0.0f, 0.7f, 1.0f })
    {
        VelocityLookupTable table;
        table.initialise (curve);

        for (int i = 0; i <= 200; ++i)
        {
            const auto v = (float) i / 200.0f;
            EXPECT_NEAR (table.lookup (v), exactCurve (curve, v), 5.0e-3f) << "curve " << curve << " v " << v;
            // The tighter tolerance holds getCurveValue to the formula itself, without the
            // interpolation error allowed above.
            EXPECT_NEAR (table.getCurveValue (v), exactCurve (curve, v), 1.0e-6f);
        }
    }
}

TEST (VelocityLookupTable, CurveOutsideItsRangeIsLimited)
{
    VelocityLookupTable table;
    // Acts as curve 1. Unlimited, k would be -40 and the value at 0.5 practically 1, outside the
    // tolerance.
    table.initialise (5.0f);
    EXPECT_NEAR (table.lookup (0.5f), 0.982f, 1.0e-3f);

    // NaN compares false with both limits, so a plain clamp can let it through; the straight line
    // of curve 0 is expected.
    table.initialise (std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (table.lookup (0.5f), 0.5f, 1.0e-6f);
}

TEST (VelocityLookupTable, NewCurveReachesTheAudioSideOnlyAtTheSwap)
{
    VelocityLookupTable table;
    table.initialise (0.0f);

    table.setCurve (1.0f);
    EXPECT_TRUE (table.hasPendingTable());
    EXPECT_NEAR (table.lookup (0.5f), 0.5f, 1.0e-4f);     // notes before the next block keep the old curve

    EXPECT_TRUE (table.trySwapPendingTable());
    EXPECT_FALSE (table.hasPendingTable());
    EXPECT_NEAR (table.lookup (0.5f), 0.982f, 1.0e-3f);

    EXPECT_FALSE (table.trySwapPendingTable());            // nothing more to take
    EXPECT_NEAR (table.lookup (0.5f), 0.982f, 1.0e-3f);
}

TEST (VelocityLookupTable, TwoChangesBetweenBlocksLeaveOnlyTheSecond)
{
    VelocityLookupTable table;
    table.initialise (0.0f);

    table.setCurve (1.0f);
    table.setCurve (-1.0f);

    EXPECT_TRUE (table.trySwapPendingTable());
    EXPECT_NEAR (table.lookup (0.5f), 0.018f, 1.0e-3f);
    EXPECT_FALSE (table.trySwapPendingTable());
}

TEST (VelocityLookupTable, SwapAndLookupNeverAllocate)
{
    VelocityLookupTable table;
    table.initialise (0.0f);
    table.setCurve (0.5f);

    float value = 0.0f;
    {
        RealtimeGuard guard;
        table.trySwapPendingTable();
        value = table.lookup (0.5f);
        // The first swap has a table to take and this one has none, so both paths run under the
        // guard.
        table.trySwapPendingTable();
        EXPECT_EQ (guard.allocations(), 0);
    }
    EXPECT_NEAR (value, exactCurve (0.5f, 0.5f), 1.0e-3f);
}

// The message thread keeps changing the curve while the audio side swaps and reads: every
// value read belongs to one of the curves handed over, and the last change arrives.
TEST (VelocityLookupTable, HandOverUnderConcurrentChanges)
{
    VelocityLookupTable table;
    table.initialise (0.0f);

    std::atomic<bool> done { false };
    std::thread messageSide ([&]
    {
        for (int i = 0; i < 2000; ++i)
            table.setCurve ((i % 2) == 0 ? 1.0f : -1.0f);

        table.setCurve (-1.0f);
        done = true;
    });

    const auto high = exactCurve (1.0f, 0.5f), low = exactCurve (-1.0f, 0.5f);
    int unexpected = 0;

    while (! done.load())
    {
        table.trySwapPendingTable();
        const auto v = table.lookup (0.5f);

        // 0.5 is the starting curve's value, still valid before the first swap. A value from a
        // half-written table would match none of the three.
        if (std::abs (v - high) > 1.0e-3f && std::abs (v - low) > 1.0e-3f && std::abs (v - 0.5f) > 1.0e-4f)
            ++unexpected;
    }

    messageSide.join();
    // The last change may have arrived after the loop's final swap, so it is taken here, once the
    // thread has ended.
    table.trySwapPendingTable();

    EXPECT_EQ (unexpected, 0);
    EXPECT_NEAR (table.lookup (0.5f), low, 1.0e-3f);
}
