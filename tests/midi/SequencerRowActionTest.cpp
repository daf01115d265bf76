/*
 * Checks the editor's row and pattern commands against the pattern store. applyRowAction() takes
 * an action number and a row and works on the pattern chosen by "guiActivePattern". Its further
 * input, such as the copy source, the random mode and the edit velocity, comes from the "AppState"
 * and "PrefTree" properties, so the tests set those first. Results are read from the edit copy,
 * and a change of getActiveIndex() shows that a commit took place.
 */
#include "SequencerTestSupport.h"

namespace
{
    // Counts steps with a velocity above 0 in the edit copy, from `from` up to but not including
    // `to`. A velocity of 0 means there is no hit.
    int hitCount (SequencerHarness& h, int pattern, int row, int from, int to)
    {
        int n = 0;
        for (int s = from; s < to; ++s)
            n += PatternStore::getVelocity (h.edit(), row, s, pattern) > 0 ? 1 : 0;
        return n;
    }
}

TEST (SequencerRowActionTest, CopyThenPasteCopiesCellsAndLength)
{
    SequencerHarness h;
    h.appState.setProperty ("guiActivePattern", 2, nullptr);
    PatternStore::setPatternLength (h.edit(), 2, 32);
    h.hit (4, 5, 70, 2);
    PatternStore::setRowLength (h.edit(), 2, 4, 12);
    h.commit();

    const int activeBefore = h.seq->getPatternStore().getActiveIndex();
    // Action 0 copies by noting only the address of the source, here pattern 2 and row 4, in two
    // "AppState" properties. No cell changes, so there is nothing to commit.
    h.seq->applyRowAction (0, 4);
    EXPECT_EQ (h.seq->getPatternStore().getActiveIndex(), activeBefore);   // copying commits nothing
    EXPECT_EQ (static_cast<int> (h.appState.getProperty ("guiSeqSourcePatternForRow")), 2);
    EXPECT_EQ (static_cast<int> (h.appState.getProperty ("guiSeqSourceRow")), 4);

    h.appState.setProperty ("guiActivePattern", 6, nullptr);
    // Action 1 pastes into the pattern active now, so the row goes from pattern 2, row 4 to
    // pattern 6, row 9, with its own length of 12.
    h.seq->applyRowAction (1, 9);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 9, 5, 6), 70);
    EXPECT_EQ (PatternStore::getRowLength (h.edit(), 6, 9), 12);

    // Pasting commits as well: the play copy has the hit without a call to commit().
    PatternStore::PlayCopyReader reader (h.seq->getPatternStore());
    EXPECT_EQ (PatternStore::getVelocity (reader.get(), 9, 5, 6), 70);
}

TEST (SequencerRowActionTest, PasteFromAnInvalidSourceDoesNothing)
{
    SequencerHarness h;
    h.hit (1, 1, 50);
    h.commit();
    h.appState.setProperty ("guiSeqSourcePatternForRow", 0, nullptr);
    // Rows run from 0 to 63, so a source row of 70 must make the paste leave the target as it is.
    h.appState.setProperty ("guiSeqSourceRow", 70, nullptr);

    const int activeBefore = h.seq->getPatternStore().getActiveIndex();
    h.seq->applyRowAction (1, 1);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 1, 1, 0), 50);
    EXPECT_EQ (h.seq->getPatternStore().getActiveIndex(), activeBefore);

    // Action numbers outside the known ones, and row 64 just past the last row, have to be
    // ignored.
    h.seq->applyRowAction (9, 1);
    h.seq->applyRowAction (-1, 1);
    h.seq->applyRowAction (2, 64);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 1, 1, 0), 50);
}

TEST (SequencerRowActionTest, ClearRandomiseAndShift)
{
    SequencerHarness h;
    h.hit (3, 0, 50);
    h.hit (3, 2, 50);
    h.commit();

    // The row turns within its 16 steps, so the hit on step 2 moves to step 1 while the one on
    // step 0 comes round to 15. Action 6 turns it the other way.
    h.seq->applyRowAction (5, 3);   // shift left: step 0 goes to step 15
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 3, 15, 0), 50);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 3, 1, 0), 50);
    h.seq->applyRowAction (6, 3);   // and back
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 3, 0, 0), 50);

    h.seq->applyRowAction (2, 3);
    EXPECT_FALSE (PatternStore::rowHasNotes (h.edit(), 0, 3));

    // The random mode comes from the preferences, clamped to the modes there are; the
    // velocity is the editor's last edit velocity.
    h.prefTree.setProperty ("guiSeqRandomMode", 40, nullptr);
    h.appState.setProperty ("SeqLastEditVelocity", 77, nullptr);
    h.seq->applyRowAction (3, 3);
    // Mode 40 is brought down to the highest mode, which sets 12 of the 16 steps.
    EXPECT_EQ (hitCount (h, 0, 3, 0, 16), 12);
    for (int s = 0; s < 16; ++s)
        if (PatternStore::getVelocity (h.edit(), 3, s, 0) > 0)
            EXPECT_EQ (PatternStore::getVelocity (h.edit(), 3, s, 0), 77);

    h.prefTree.setProperty ("guiSeqRandomMode", 3, nullptr);   // one per beat
    h.seq->applyRowAction (3, 3);
    // The 12 hits from the run before cannot fit one to a beat, so exact counts of 1 also show
    // that randomising clears the old row first.
    for (int beat = 0; beat < 4; ++beat)
        EXPECT_EQ (hitCount (h, 0, 3, beat * 4, beat * 4 + 4), 1);
}

TEST (SequencerRowActionTest, AlterCommitsOnlyWhenAHitMoved)
{
    SequencerHarness h;
    const int before = h.seq->getPatternStore().getActiveIndex();
    // Action 4 has nothing to move in an empty row, so the active index has to stay the same.
    h.seq->applyRowAction (4, 0);
    EXPECT_EQ (h.seq->getPatternStore().getActiveIndex(), before);

    h.hit (0, 0, 60);
    h.seq->applyRowAction (4, 0);
    EXPECT_NE (h.seq->getPatternStore().getActiveIndex(), before);
    EXPECT_EQ (hitCount (h, 0, 0, 0, 16), 1);
    // The single hit must leave step 0 and not just be counted again, since a commit without a
    // moved hit would swap the copies for nothing.
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 0, 0), 0);
}

TEST (SequencerRowActionTest, SwapRepaintsBothRows)
{
    SequencerHarness h;
    // Keeps the repaint requests in order, because the test expects the row acted on first and its
    // partner second.
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& key) override
        {
            if (key.toString() == "guiRepaintSeqGridRow")
                rows.add (static_cast<int> (t.getProperty (key)));
        }
        juce::Array<int> rows;
    } counter;
    h.appState.addListener (&counter);

    h.hit (63, 2, 90);
    // Action 7 swaps with the next row and action 8 with the one before, and both wrap at the
    // ends: 63 pairs with 0, and 0 with 63.
    h.seq->applyRowAction (7, 63);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 2, 0), 90);
    EXPECT_EQ (counter.rows, juce::Array<int> ({ 63, 0 }));

    counter.rows.clear();
    h.seq->applyRowAction (8, 0);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 63, 2, 0), 90);
    EXPECT_EQ (counter.rows, juce::Array<int> ({ 0, 63 }));
    // `counter` is destroyed before `h`, so it has to be taken off the tree first or the tree
    // would keep a pointer to a dead listener.
    h.appState.removeListener (&counter);
}

TEST (SequencerRowActionTest, PresetReplacesTheRowOverThePatternLength)
{
    SequencerHarness h;
    PatternStore::setPatternLength (h.edit(), 0, 32);
    h.hit (2, 1, 40);
    h.hit (2, 40, 40);
    h.appState.setProperty ("SeqLastEditVelocity", 101, nullptr);

    h.seq->setRowFromPreset (5, 2);
    // The count covers all 64 steps on purpose. 32 / 4 gives 8 hits, on steps 0 to 28, and the old
    // hit on step 40 must be gone although it lies beyond the pattern length.
    EXPECT_EQ (hitCount (h, 0, 2, 0, 64), 8);   // every fourth step of 32
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 2, 28, 0), 101);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 2, 1, 0), 0);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 2, 40, 0), 0);
}

TEST (SequencerRowActionTest, MultiplyRowAndPattern)
{
    SequencerHarness h;
    h.hit (0, 1, 30);
    h.hit (5, 20, 31, 4);
    h.hit (6, 3, 32, 4);
    h.seq->duplicateRowSteps (0, 1);
    // A block of 16 steps repeated over 64 turns the hit on step 1 into hits on 1, 17, 33 and 49.
    EXPECT_EQ (hitCount (h, 0, 0, 0, 64), 4);

    h.seq->duplicatePatternSteps (4, 2);
    // With 2 the block is 32 steps long and each row is repeated: 20 + 32 = 52 in row 5 and 3 + 32
    // = 35 in row 6. The pattern length stays at 16 even though the copies lie beyond it.
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 5, 52, 4), 31);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 6, 35, 4), 32);
    EXPECT_EQ (PatternStore::getPatternLength (h.edit(), 4), 16);

    h.seq->clearPattern (4);
    EXPECT_FALSE (PatternStore::patternHasNotes (h.edit(), 4));
}
