/*
 * Checks the pattern store itself: the ranges and defaults of its cells, the lengths of patterns
 * and rows, and the exchange between its two copies. Edits go to the edit copy and become visible
 * to a PlayCopyReader only after commit, which swaps the copies and leaves both with the same
 * content. Several tests compare whole banks byte by byte, so they notice changes in fields they
 * do not name. One test measures resident memory, and another runs a reader thread against
 * repeated commits.
 */
#include <gtest/gtest.h>
#include "midi/PatternStore.h"
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
    struct StoreFixture : ::testing::Test
    {
        juce::ValueTree appState { "AppState" };
        PatternStore store { nullptr, appState };
    };
}

TEST_F (StoreFixture, NewStoreHoldsEmptyPatternsAndDefaultRowNotes)
{
    const auto& edit = store.getEditCopy();

    for (int p = 0; p < PatternStore::numPatterns; ++p)
    {
        EXPECT_EQ (PatternStore::getPatternLength (edit, p), 16);
        EXPECT_FALSE (PatternStore::patternHasNotes (edit, p));
    }

    // Row r starts with note 36 + r, so the last row, 63, has 99.
    EXPECT_EQ (PatternStore::getRowNote (edit, 0), 36);
    EXPECT_EQ (PatternStore::getRowNote (edit, 63), 99);
    EXPECT_EQ (PatternStore::getProbability (edit, 5, 5, 5), 100);
}

TEST_F (StoreFixture, PatternLengthRoundsUpToSixteenThirtyTwoOrSixtyFour)
{
    struct Case { int requested, stored; };
    // Values at each limit and one above it show where the rounding steps up; too large ends at
    // 64, zero and negative at 16.
    for (auto c : { Case { 0, 16 }, Case { 16, 16 }, Case { 17, 32 }, Case { 32, 32 }, Case { 33, 64 }, Case { 100, 64 }, Case { -5, 16 } })
    {
        SCOPED_TRACE (c.requested);
        // The setter returns the length it stored, which the getter must confirm.
        EXPECT_EQ (store.setPatternLength (2, c.requested), c.stored);
        EXPECT_EQ (store.getPatternLength (2), c.stored);
    }
}

TEST_F (StoreFixture, RowLengthsFollowThePatternLength)
{
    // The row length of 20 fits into 32 steps and survives that change, but not into 16. It then
    // becomes 0, which means the row follows the pattern.
    store.setPatternLength (0, 64);
    store.setRowLength (0, 3, 20);
    store.setPatternLength (0, 32);
    EXPECT_EQ (store.getRowLength (0, 3), 20);
    store.setPatternLength (0, 16);
    EXPECT_EQ (store.getRowLength (0, 3), 0);

    store.setRowLength (0, 4, 16);   // equal to the pattern length: follows the pattern
    EXPECT_EQ (store.getRowLength (0, 4), 0);
    store.setRowLength (0, 4, 5);
    EXPECT_EQ (store.getRowLength (0, 4), 5);
    store.setRowLength (0, 4, -3);
    EXPECT_EQ (store.getRowLength (0, 4), 0);
}

TEST_F (StoreFixture, SettersKeepTheLowEightBits)
{
    // 200 does not fit into a signed byte and reads back as 200 - 256 = -56. As only values above
    // 0 are hits, the row counts as empty.
    store.setVelocity (1, 2, 200, 3);
    EXPECT_EQ (store.getVelocity (1, 2, 3), -56);
    EXPECT_FALSE (store.rowHasNotes (3, 1));

    store.setPan (1, 2, -1, 3);
    // 300 keeps its low byte, 300 - 256 = 44, and 0x1ff becomes 0xff, which is -1 as a signed
    // byte.
    store.setFilter (1, 2, 300, 3);
    store.setOffset (1, 2, 0x1ff, 3);
    EXPECT_EQ (store.getPan (1, 2, 3), -1);
    EXPECT_EQ (store.getFilter (1, 2, 3), 44);
    EXPECT_EQ (store.getOffset (1, 2, 3), -1);

    // Row notes are unsigned, unlike the cell values: 0x1a5 is cut to 0xa5 and reads back as 165,
    // not as a negative number.
    store.setRowNote (7, 0x1a5);
    EXPECT_EQ (store.getRowNote (7), 0xa5);

    // The probability is kept as its distance from 100 %: every 8-bit value still reads back.
    for (int value = -128; value < 384; ++value)
    {
        store.setProbability (1, 2, value, 3);
        ASSERT_EQ (store.getProbability (1, 2, 3), (int) (std::int8_t) (std::uint8_t) (value & 0xff)) << value;
    }
}

// The pattern memory starts as zero pages with a few defaults written over them: that has to be
// exactly the bank a constructor makes, or a new instance would start with odd patterns.
TEST_F (StoreFixture, ZeroedBankWithItsDefaultsIsTheDefaultBank)
{
    // A byte comparison also covers padding, so a new field in the bank must not introduce padding
    // bytes with undefined content.
    auto constructed = std::make_unique<PatternBankData>();
    EXPECT_EQ (std::memcmp (&store.getEditCopy(), constructed.get(), sizeof (PatternBankData)), 0);

    // The play copy is compared as well, because it can be read before any commit has filled it.
    PatternStore::PlayCopyReader reader (store);
    EXPECT_EQ (std::memcmp (&reader.get(), constructed.get(), sizeof (PatternBankData)), 0);
}

// Resident memory of new, cleared and committed stores: the patterns nobody wrote take none.
TEST (PatternStoreMemoryTest, EmptyPatternsTakeNoResidentMemory)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "resident memory is the sanitizer's own in sanitizer builds";
#endif
    const auto residentAnonymousKb = []
    {
        // Linux reports anonymous resident memory here in kB; parsing stops at the first character
        // after the digits.
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        return status.fromFirstOccurrenceOf ("RssAnon:", false, false).trim().getLargeIntValue();
    };

    constexpr int numStores = 8;
    juce::ValueTree appState { "AppState" };
    // Keeps all stores alive until the second measurement, otherwise their memory would already be
    // released. Dividing by eight also evens out unrelated allocations.
    std::vector<std::unique_ptr<PatternStore>> stores;
    const auto before = residentAnonymousKb();

    for (int i = 0; i < numStores; ++i)
    {
        stores.push_back (std::make_unique<PatternStore> (nullptr, appState));
        // Clearing must not write zeros over untouched pages, as any write makes a page resident.
        PatternStore::clearAllPatterns (stores.back()->getEditCopy());   // what a kit load does
        stores.back()->setVelocity (0, 0, 100, 0);
        stores.back()->commit();
    }

    // Two full copies would be over 1 MB a store; the defaults and one note take a few pages.
    const auto perStoreKb = (residentAnonymousKb() - before) / numStores;
    EXPECT_LT (perStoreKb, 200) << "kB resident per store";

    // Saving memory must not change what is read: the note arrives in the play copy, and a pattern
    // nobody wrote still has its default length.
    PatternStore::PlayCopyReader reader (*stores.back());
    EXPECT_EQ (PatternStore::getVelocity (reader.get(), 0, 0, 0), 100);
    EXPECT_EQ (PatternStore::getPatternLength (reader.get(), 15), 16);
}

TEST_F (StoreFixture, FindRowForNoteTakesTheLowestRow)
{
    // Row 14 has note 50 by default, so three rows share it now and the lowest, 10, must win.
    store.setRowNote (10, 50);
    store.setRowNote (20, 50);
    EXPECT_EQ (store.findRowForNote (50), 10);
    EXPECT_EQ (store.findRowForNote (50 + 256), 10);   // 8-bit compare
    // Only row 0 had note 36. Once it is changed, no row matches and the search returns -1.
    store.setRowNote (0, 255);
    EXPECT_EQ (store.findRowForNote (36), -1);
}

TEST_F (StoreFixture, RotateRowsDownThenUpRestoresThePattern)
{
    auto& edit = store.getEditCopy();
    for (int r = 0; r < 64; ++r)
    {
        // Row r gets a hit of velocity r + 1 at step r, so each row can be recognised after it has
        // moved.
        PatternStore::setVelocity (edit, r, r, r + 1, 0);
        PatternStore::setRowLength (edit, 0, r, r % 10);
    }

    // A full copy of the pattern for the final comparison. The row notes are saved separately
    // because they belong to the bank, not to the pattern.
    const auto before = edit.patterns[0];
    std::uint8_t notesBefore[64];
    std::memcpy (notesBefore, edit.rowNotes, 64);

    PatternStore::rotateRows (edit, 0, true);
    EXPECT_EQ (PatternStore::getVelocity (edit, 1, 0, 0), 1);   // row 0's hit moved to row 1
    EXPECT_EQ (PatternStore::getVelocity (edit, 0, 63, 0), 64);  // row 63's hit wrapped to row 0
    EXPECT_EQ (PatternStore::getRowLength (edit, 0, 0), 3);      // row length 63 % 10 moved along
    // Rotating moves the contents past the notes; the notes stay with their rows.
    EXPECT_EQ (std::memcmp (notesBefore, edit.rowNotes, 64), 0);

    PatternStore::rotateRows (edit, 0, false);
    EXPECT_EQ (std::memcmp (&before, &edit.patterns[0], sizeof (PatternData)), 0);
}

TEST_F (StoreFixture, PatternHasNotesCountsHitsBeyondTheRowLength)
{
    // Step 12 lies beyond the row length of 4 but keeps its data, so it still counts as a note.
    store.setRowLength (4, 2, 4);
    store.setVelocity (2, 12, 90, 4);
    EXPECT_TRUE (store.patternHasNotes (4));
    EXPECT_TRUE (store.rowHasNotes (4, 2));
    EXPECT_FALSE (store.rowHasNotes (4, 3));
}

TEST_F (StoreFixture, ClearPatternKeepsItsLength)
{
    store.setPatternLength (1, 32);
    store.setVelocity (3, 3, 100, 1);
    store.setRowLength (1, 3, 7);
    PatternStore::clearPattern (store.getEditCopy(), 1);
    EXPECT_EQ (store.getPatternLength (1), 32);
    EXPECT_FALSE (store.patternHasNotes (1));
    EXPECT_EQ (store.getRowLength (1, 3), 0);

    // Clearing everything also resets the pattern length, unlike clearing a single pattern.
    PatternStore::clearAllPatterns (store.getEditCopy());
    EXPECT_EQ (store.getPatternLength (1), 16);
}

TEST_F (StoreFixture, CommitFlipsTheCopiesAndLeavesThemEqual)
{
    const int before = store.getActiveIndex();
    store.setVelocity (0, 0, 77, 0);
    store.commit();

    EXPECT_NE (store.getActiveIndex(), before);
    {
        // The inner scope releases the reader before the second commit further down.
        PatternStore::PlayCopyReader reader (store);
        EXPECT_EQ (PatternStore::getVelocity (reader.get(), 0, 0, 0), 77);
        EXPECT_EQ (std::memcmp (&reader.get(), &store.getEditCopy(), sizeof (PatternBankData)), 0);
    }
    EXPECT_TRUE (static_cast<bool> (appState.getProperty ("stateHiddenParamChanged")));

    // A commit without a change still flips and marks, unless a kit is loading.
    appState.setProperty ("stateHiddenParamChanged", false, nullptr);
    // During a kit load commit still swaps the copies but does not set the changed mark. With two
    // copies, the second swap returns to the first index.
    appState.setProperty ("stateKitLoading", true, nullptr);
    store.commit();
    EXPECT_EQ (store.getActiveIndex(), before);
    EXPECT_FALSE (static_cast<bool> (appState.getProperty ("stateHiddenParamChanged")));
}

TEST_F (StoreFixture, EditsStayOffThePlayCopyUntilCommit)
{
    store.setVelocity (5, 5, 10, 0);
    {
        // The edit is still pending, so the reader must see the old value, 0.
        PatternStore::PlayCopyReader reader (store);
        EXPECT_EQ (PatternStore::getVelocity (reader.get(), 5, 5, 0), 0);
    }
    store.commit();
    PatternStore::PlayCopyReader reader (store);
    EXPECT_EQ (PatternStore::getVelocity (reader.get(), 5, 5, 0), 10);
}

// The audio thread must always see one complete copy while the message thread edits and commits.
TEST_F (StoreFixture, ReaderNeverSeesAHalfWrittenCopy)
{
    std::atomic<bool> done { false };
    std::atomic<int> tornReads { 0 }, reads { 0 };

    std::thread audio ([&]
    {
        while (! done.load())
        {
            PatternStore::PlayCopyReader reader (store);
            const auto& pattern = reader.get().patterns[0];
            // The writer gives all 4096 cells the same velocity before each commit, so any cell
            // that differs from the first proves a mix of two generations.
            const auto first = pattern.rows[0].steps[0].velocity;

            for (const auto& row : pattern.rows)
                for (const auto& cell : row.steps)
                    if (cell.velocity != first)
                        ++tornReads;

            ++reads;
        }
    });

    // Staying at 120 keeps every generation a distinct positive value in a signed byte.
    for (int generation = 1; generation <= 120; ++generation)
    {
        auto& edit = store.getEditCopy();
        for (int r = 0; r < 64; ++r)
            for (int s = 0; s < 64; ++s)
                PatternStore::setVelocity (edit, r, s, generation, 0);
        store.commit();
    }

    // The commits may be over before the thread gets going. Waiting for 50 reads makes sure the
    // check has really run.
    while (reads.load() < 50)
        std::this_thread::yield();

    // Must come before join, since the reader loop ends only on this flag.
    done = true;
    audio.join();
    EXPECT_EQ (tornReads.load(), 0);
}

TEST (PatternStoreClearStepTest, ClearsTheCellOfTheCurrentPattern)
{
    // The store reads the current pattern through this pointer, so the variable is declared first
    // and outlives the store.
    std::atomic<int> currentPattern { 6 };
    PatternStore store (&currentPattern, juce::ValueTree ("AppState"));
    store.setVelocity (2, 3, 90, 6);
    store.setPan (2, 3, 12, 6);
    store.setProbability (2, 3, 10, 6);
    // The same cell in pattern 5 must survive, which shows that only pattern 6 is touched.
    store.setVelocity (2, 3, 91, 5);

    store.clearStep (2, 3);
    EXPECT_EQ (store.getVelocity (2, 3, 6), 0);
    EXPECT_EQ (store.getPan (2, 3, 6), 0);
    EXPECT_EQ (store.getProbability (2, 3, 6), 100);
    EXPECT_EQ (store.getVelocity (2, 3, 5), 91);
}
