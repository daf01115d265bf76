/*
 * Checks the actions that rewrite a whole sequencer row: filling from a preset, randomising,
 * altering, rotating, swapping and duplicating. Every test works on the store's edit copy without
 * committing, and reads the outcome back as a string of hits or as a hit count. Row actions take
 * the pattern before the row, while the cell setters and getters take the row and step first and
 * the pattern last. Random actions get a generator with a fixed seed, and the tests check counts
 * and limits rather than exact positions.
 */
#include <gtest/gtest.h>
#include "midi/PatternStore.h"
#include <algorithm>

namespace
{
    struct RowActionFixture : ::testing::Test
    {
        juce::ValueTree appState { "AppState" };
        PatternStore store { nullptr, appState };
        // Fetched anew for each use, so no test holds on to a reference to the edit copy.
        PatternBankData& edit() { return store.getEditCopy(); }

        // The row's hits over the first `count` steps as "x" and "." characters.
        juce::String hits (int pattern, int row, int count)
        {
            juce::String s;
            // A step counts as a hit only when its velocity is above 0; velocities are signed, so
            // a negative one shows as a dot.
            for (int i = 0; i < count; ++i)
                s << (PatternStore::getVelocity (edit(), row, i, pattern) > 0 ? "x" : ".");
            return s;
        }

        // Counts over the half-open range from..to, so neighbouring ranges such as 0..8 and 8..16
        // share no step.
        int hitCount (int pattern, int row, int from, int to)
        {
            int n = 0;
            for (int i = from; i < to; ++i)
                n += PatternStore::getVelocity (edit(), row, i, pattern) > 0 ? 1 : 0;
            return n;
        }
    };
}

TEST_F (RowActionFixture, PresetsFillTheirRhythms)
{
    struct Case { int preset; const char* sixteenSteps; };
    // Each string covers one bar of 16 steps. Preset 3 hits every third step, 0, 3, 6, 9, 12 and
    // 15, and would restart at the next bar.
    const Case cases[] = {
        { 1, "x.x.x.x.x.x.x.x." },  { 2, ".x.x.x.x.x.x.x.x" },  { 3, "x..x..x..x..x..x" },  { 4, "xx.xx.xx.xx.xx.x" },
        { 5, "x...x...x...x..." },  { 6, "..x...x...x...x." },  { 7, "xxx.xxx.xxx.xxx." },  { 8, "x.xxx.xxx.xxx.xx" },
        { 9, "xx.xxx.xxx.xxx.x" },  { 10, "x.x..x.x..x.x..x" }, { 11, "x.x.xx.x.xx.x.xx" }, { 12, "x.xx.x.xx.x.xx.x" },
        { 13, "....x.......x..." }, { 14, "x....x..x....x.." }, { 15, "...x..xx...x..xx" }, { 16, "x..x.x..x..x.x.." },
        { 17, "x..x..x.x..x..x." }, { 18, "x.xx.xx.x.xx.xx." }, { 19, "x.xx.x.xx.xx.x.x" }, { 20, "xx.x..xxxx.x..xx" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        // All presets share one row, so it is emptied first to keep hits of the previous case out
        // of the comparison.
        PatternStore::clearRow (edit(), 0, 0);
        PatternStore::fillRowFromPreset (edit(), c.preset, 0, 0, 16, 90);
        EXPECT_EQ (hits (0, 0, 16), juce::String (c.sixteenSteps));
        // The fill was asked for 16 steps, so the rest of the 64 must stay empty.
        EXPECT_EQ (hitCount (0, 0, 16, 64), 0);
    }
}

TEST_F (RowActionFixture, PresetNineSetsOffsetsAndOthersDoNothingOutsideTheirRange)
{
    PatternStore::fillRowFromPreset (edit(), 9, 0, 1, 16, 100);
    EXPECT_EQ (hits (0, 1, 16), "xx.xxx.xxx.xxx.x");

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        // Steps 1, 5, 9 and 13 are moved by 33, steps 3, 7, 11 and 15 by -33, and even steps stay
        // at 0.
        const int expected = i % 4 == 1 ? 33 : i % 4 == 3 ? -33 : 0;
        EXPECT_EQ (PatternStore::getOffset (edit(), 1, i, 0), expected);
        if (PatternStore::getVelocity (edit(), 1, i, 0) > 0)
            EXPECT_EQ (PatternStore::getVelocity (edit(), 1, i, 0), 100);
    }

    // 0 and 21 lie just outside the presets 1 to 20 and must leave the row empty.
    PatternStore::fillRowFromPreset (edit(), 0, 0, 2, 16, 100);
    PatternStore::fillRowFromPreset (edit(), 21, 0, 2, 16, 100);
    EXPECT_FALSE (PatternStore::rowHasNotes (edit(), 0, 2));
}

TEST_F (RowActionFixture, RandomiseModesPlaceTheirHitCounts)
{
    // The fixed seed makes a failure repeatable, while twenty trials still cover many different
    // draws.
    juce::Random random (1234);

    for (int trial = 0; trial < 20; ++trial)
    {
        PatternStore::randomiseRow (edit(), 0, 0, 16, 0, 80, &random);   // Low
        // Counted over all 64 steps, so hits left by the previous trial would show up here too.
        const int low = hitCount (0, 0, 0, 64);
        EXPECT_GE (low, 1);
        EXPECT_LE (low, 6);
        EXPECT_GE (hitCount (0, 0, 0, 8), 1);
        EXPECT_GE (hitCount (0, 0, 8, 16), 1);

        PatternStore::randomiseRow (edit(), 0, 0, 16, 1, 80, &random);   // High
        EXPECT_LE (hitCount (0, 0, 0, 8), 6);
        EXPECT_GE (hitCount (0, 0, 0, 8), 1);

        // Three hits in each group of four steps, so the 64 steps hold 48.
        PatternStore::randomiseRow (edit(), 0, 0, 64, 5, 80, &random);   // three per beat
        for (int beat = 0; beat < 16; ++beat)
            EXPECT_EQ (hitCount (0, 0, beat * 4, beat * 4 + 4), 3);

        PatternStore::randomiseRow (edit(), 0, 0, 64, 17, 80, &random);  // twelve per bar
        for (int bar = 0; bar < 4; ++bar)
            EXPECT_EQ (hitCount (0, 0, bar * 16, bar * 16 + 16), 12);

        // The call before left 48 hits across the whole row. Finding none from step 32 on shows
        // that randomising also empties the steps beyond its count.
        PatternStore::randomiseRow (edit(), 0, 0, 32, 6, 80, &random);   // one per bar, two bars
        EXPECT_EQ (hitCount (0, 0, 0, 16), 1);
        EXPECT_EQ (hitCount (0, 0, 16, 32), 1);
        EXPECT_EQ (hitCount (0, 0, 32, 64), 0);
    }
}

TEST_F (RowActionFixture, RandomiseRedoKeepsTheHitCountAtTheNewVelocity)
{
    juce::Random random (99);
    for (int s : { 0, 3, 5, 9, 15 })
        PatternStore::setVelocity (edit(), 4, s, 60, 2);
    PatternStore::setVelocity (edit(), 4, 40, 60, 2);   // beyond the count: not counted
    // A row length of its own, so that the reset to 0 checked below is a visible change.
    PatternStore::setRowLength (edit(), 2, 4, 8);

    PatternStore::randomiseRow (edit(), 2, 4, 16, 2, 111, &random);
    // Five of the six hits lie within the 16 steps, so five are placed again. Counting up to 64
    // also shows that the hit at step 40 is gone.
    EXPECT_EQ (hitCount (2, 4, 0, 64), 5);
    EXPECT_EQ (PatternStore::getRowLength (edit(), 2, 4), 0);

    for (int s = 0; s < 16; ++s)
        if (PatternStore::getVelocity (edit(), 4, s, 2) > 0)
            EXPECT_EQ (PatternStore::getVelocity (edit(), 4, s, 2), 111);
}

TEST_F (RowActionFixture, RandomiseEdgeModesAndCounts)
{
    juce::Random random (5);
    PatternStore::setVelocity (edit(), 0, 1, 100, 0);
    // The hit set just before is what makes the clearing visible.
    PatternStore::randomiseRow (edit(), 0, 0, 7, 0, 100, &random);   // fewer than 8 steps: only cleared
    EXPECT_FALSE (PatternStore::rowHasNotes (edit(), 0, 0));

    // Expects the same twelve hits per bar as mode 17 gives.
    PatternStore::randomiseRow (edit(), 0, 0, 64, 40, 100, &random); // beyond the last mode: the last mode
    for (int bar = 0; bar < 4; ++bar)
        EXPECT_EQ (hitCount (0, 0, bar * 16, bar * 16 + 16), 12);

    PatternStore::randomiseRow (edit(), 0, 0, 0, 2, 100, &random);   // count below 1 with redo: no hits, no crash
    EXPECT_LE (hitCount (0, 0, 0, 64), 1);
}

TEST_F (RowActionFixture, AlterMovesOneHitOrNothing)
{
    juce::Random random (17);
    // False means that nothing moved: an empty row has no hit to move, a full one has no free step
    // to take it.
    EXPECT_FALSE (PatternStore::alterRow (edit(), 0, 0, &random));   // empty row

    for (int s = 0; s < 16; ++s)
        PatternStore::setVelocity (edit(), 1, s, 50, 0);
    EXPECT_FALSE (PatternStore::alterRow (edit(), 0, 1, &random));   // full row

    PatternStore::clearRow (edit(), 0, 1);
    // The only hit sits at step 2, so it is certain which one moves; pan and probability get
    // values that differ from the defaults.
    PatternStore::setVelocity (edit(), 1, 2, 70, 0);
    PatternStore::setPan (edit(), 1, 2, -20, 0);
    PatternStore::setProbability (edit(), 1, 2, 40, 0);
    EXPECT_TRUE (PatternStore::alterRow (edit(), 0, 1, &random));
    EXPECT_EQ (hitCount (0, 1, 0, 16), 1);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 1, 2, 0), 0);
    // The vacated step goes back to its defaults, and for the probability that is 100, not 0.
    EXPECT_EQ (PatternStore::getProbability (edit(), 1, 2, 0), 100);

    // The new position is random, so the loop looks for the hit and checks that pan and
    // probability travelled with it.
    for (int s = 0; s < 16; ++s)
        if (PatternStore::getVelocity (edit(), 1, s, 0) > 0)
        {
            EXPECT_EQ (PatternStore::getPan (edit(), 1, s, 0), -20);
            EXPECT_EQ (PatternStore::getProbability (edit(), 1, s, 0), 40);
        }

    // A row with its own length only moves within it.
    PatternStore::clearRow (edit(), 0, 3);
    PatternStore::setRowLength (edit(), 0, 3, 4);
    PatternStore::setVelocity (edit(), 3, 0, 70, 0);
    // Twenty moves give the hit many chances to leave the first four steps, which the count below
    // would notice.
    for (int i = 0; i < 20; ++i)
        PatternStore::alterRow (edit(), 0, 3, &random);
    EXPECT_EQ (hitCount (0, 3, 0, 4), 1);
}

TEST_F (RowActionFixture, RotateShiftsOnlyThePatternLength)
{
    PatternStore::setVelocity (edit(), 0, 0, 10, 0);
    PatternStore::setVelocity (edit(), 0, 1, 11, 0);
    PatternStore::setVelocity (edit(), 0, 20, 12, 0);

    // True shifts one step earlier: step 1 goes to 0 and step 0 wraps to 15. Step 20 lies beyond
    // the 16 rotated steps and stays.
    PatternStore::rotateRow (edit(), 0, 0, 16, true);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 0, 15, 0), 10);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 0, 0, 0), 11);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 0, 20, 0), 12);

    PatternStore::rotateRow (edit(), 0, 0, 16, false);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 0, 0, 0), 10);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 0, 1, 0), 11);
}

TEST_F (RowActionFixture, SwapWrapsAroundTheRows)
{
    PatternStore::setVelocity (edit(), 63, 5, 99, 0);
    PatternStore::setRowLength (edit(), 0, 63, 3);
    PatternStore::setVelocity (edit(), 0, 6, 44, 0);

    // Returns the row's new index. Going down from row 63 wraps to row 0, and hits and row length
    // move along.
    EXPECT_EQ (PatternStore::swapRowWithNeighbour (edit(), 0, 63, true), 0);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 0, 5, 0), 99);
    EXPECT_EQ (PatternStore::getRowLength (edit(), 0, 0), 3);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 63, 6, 0), 44);
    // The note belongs to the row's position, not to its content, so it does not take part in the
    // swap.
    EXPECT_EQ (PatternStore::getRowNote (edit(), 0), 36);

    EXPECT_EQ (PatternStore::swapRowWithNeighbour (edit(), 0, 0, false), 63);
    EXPECT_EQ (PatternStore::getVelocity (edit(), 63, 5, 0), 99);
}

TEST_F (RowActionFixture, DuplicateRepeatsTheFirstSteps)
{
    auto expected = [] (std::initializer_list<int> steps)
    {
        juce::String s;
        for (int i = 0; i < 64; ++i)
            s << (std::find (steps.begin(), steps.end(), i) != steps.end() ? "x" : ".");
        return s;
    };

    // Both rows start with hits at 1 and 18, so the two calls below differ only in how much they
    // repeat.
    for (int row : { 0, 1 })
    {
        PatternStore::setVelocity (edit(), row, 1, 10, 0);
        PatternStore::setVelocity (edit(), row, 18, 20, 0);
    }

    // Repeats the first 32 steps: 1 and 18 come back 32 steps later as 33 and 50.
    PatternStore::duplicateRowSteps (edit(), 0, 0, 2);   // "Multiply 1+2"
    EXPECT_EQ (hits (0, 0, 64), expected ({ 1, 18, 33, 50 }));

    // Repeats the first 16 steps: 1 comes back at 17, 33 and 49, and the hit at 18 is overwritten
    // because step 2 is empty.
    PatternStore::duplicateRowSteps (edit(), 0, 1, 1);   // "Multiply 1"
    EXPECT_EQ (hits (0, 1, 64), expected ({ 1, 17, 33, 49 }));
    EXPECT_EQ (PatternStore::getVelocity (edit(), 1, 49, 0), 10);
}
