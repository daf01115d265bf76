/*
 * Checks the sequencer's saved and shared state: its parameters, the "Sequencer" tree with a child
 * for each of the 16 patterns, and the pattern store that holds the cells. Loading goes from a
 * ValueTree through clamping into the edit copy and the parameters, and saving goes the other way.
 * The later tests follow the signals to the editor, which are properties of the "AppState" tree.
 * Some of these are set at once, while those caused by process() appear only after
 * timerCallback(), so a block and then a timer call are needed to see them.
 */
#include "SequencerTestSupport.h"

namespace
{
    // Sets only five of the nine keys that a saved note has, so the loading tests also cover notes
    // without the other four.
    juce::ValueTree makeNote (int step, int vel, int pro = 100, int rep = 0, int off = 0)
    {
        juce::ValueTree note ("Note");
        note.setProperty ("Step", step, nullptr);
        note.setProperty ("Vel", vel, nullptr);
        note.setProperty ("Pro", pro, nullptr);
        note.setProperty ("Rep", rep, nullptr);
        note.setProperty ("Off", off, nullptr);
        return note;
    }

    juce::ValueTree makePad (int row, int numSteps)
    {
        juce::ValueTree pad ("Pad");
        pad.setProperty ("Row", row, nullptr);
        pad.setProperty ("NumSteps", numSteps, nullptr);
        return pad;
    }

    // Counts change messages of one "AppState" key.
    struct KeyCounter : juce::ValueTree::Listener
    {
        // JUCE keeps listeners with the individual ValueTree object, so the counter registers on
        // its own member copy, which shares the data and lives as long as the counter does.
        KeyCounter (juce::ValueTree t, juce::Identifier k) : tree (t), key (k) { tree.addListener (this); }
        ~KeyCounter() override { tree.removeListener (this); }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& changed) override { count += changed == key ? 1 : 0; }
        juce::ValueTree tree;
        juce::Identifier key;
        int count = 0;
    };
}

TEST (SequencerStateTest, HasTheParameterSetAndTree)
{
    SequencerHarness h;
    // 7 global parameters and 4 for each of the 64 rows: 7 + 4 * 64 = 263.
    EXPECT_EQ (h.seq->getParameters().size(), 263);
    EXPECT_EQ (h.seq->getParameters()[0]->getName (100), juce::String());

    auto& apvts = h.seq->getSequencerApvts();
    EXPECT_EQ (apvts.state.getType().toString(), "SequencerApvts");
    for (auto id : { "SeqSync", "SeqPlayManual", "SeqRecord", "SeqBpmManual", "SeqShuffle", "SeqVelocityHuman",
                     "SeqPositionHuman", "RowSVPHuman0", "RowShuffle63", "RowVelocityHuman17", "RowPositionHuman40" })
        EXPECT_NE (apvts.getParameter (id), nullptr) << id;

    EXPECT_EQ (apvts.getRawParameterValue ("SeqSync")->load(), 1.0f);
    EXPECT_EQ (apvts.getRawParameterValue ("SeqBpmManual")->load(), 120.0f);
    EXPECT_EQ (apvts.getParameter ("SeqShuffle")->getText (0.5f, 20), "50.0%");

    SequencerHarness standalone (true);
    // The default of "SeqSync" depends on the constructor flag: 1 in a plug-in, 0 standalone.
    EXPECT_EQ (standalone.seq->getSequencerApvts().getRawParameterValue ("SeqSync")->load(), 0.0f);

    const auto& tree = h.seq->getSequencerTree();
    EXPECT_EQ (tree.getType().toString(), "Sequencer");
    // Speed choice 2 is the default and stands for a multiplier of 1.0.
    EXPECT_EQ (static_cast<int> (tree.getProperty ("SeqSpeedMod")), 2);
    ASSERT_EQ (tree.getNumChildren(), 16);
    EXPECT_EQ (static_cast<int> (tree.getChild (15).getProperty ("NumSteps")), 16);
}

TEST (SequencerStateTest, SpeedFollowsTheTree)
{
    SequencerHarness h;
    struct Case { juce::var mod; double speed; };
    // Choices 0 to 4 double the speed each time, from 0.25 to 4.0. A value outside that range,
    // such as 9 or -1, gives 1.0 and not the nearest end.
    for (const auto& c : { Case { 0, 0.25 }, Case { 1, 0.5 }, Case { 2, 1.0 }, Case { 3, 2.0 }, Case { 4, 4.0 }, Case { 9, 1.0 }, Case { -1, 1.0 } })
    {
        h.setSpeedMod (c.mod);
        EXPECT_EQ (h.seq->getSpeedMultiplier(), c.speed);
    }

    EXPECT_EQ (SequencerProcessor::numStepsForChoice (0), 16);
    EXPECT_EQ (SequencerProcessor::numStepsForChoice (1), 32);
    EXPECT_EQ (SequencerProcessor::numStepsForChoice (2), 64);
    // An unknown choice falls back to 16 steps and is not clamped to 64.
    EXPECT_EQ (SequencerProcessor::numStepsForChoice (7), 16);
}

TEST (SequencerStateTest, PatternTreeIsReadWithClamping)
{
    SequencerHarness h;
    juce::ValueTree pattern ("Pattern");
    // Only 16, 32 and 64 are pattern lengths, and other values go up to the next of these, so 20
    // becomes 32.
    pattern.setProperty ("NumSteps", 20, nullptr);
    pattern.setProperty ("PatName", "Verse", nullptr);

    auto rowA = makePad (2, 40);
    // Step and velocity are out of range in different ways: the step is clamped to 63, while the
    // velocity keeps its low byte, 300 - 256 = 44.
    rowA.appendChild (makeNote (70, 300), nullptr);
    rowA.appendChild (makeNote (3, 90, 40, -2, -25), nullptr);
    pattern.appendChild (rowA, nullptr);

    auto rowB = makePad (99, 5);
    rowB.appendChild (makeNote (1, 60), nullptr);
    pattern.appendChild (rowB, nullptr);

    pattern.appendChild (makePad (7, 3), nullptr);   // no notes: ignored

    h.seq->setPatternTree (4, pattern, true);
    auto& edit = h.edit();

    EXPECT_EQ (PatternStore::getPatternLength (edit, 4), 32);
    EXPECT_EQ (PatternStore::getRowLength (edit, 4, 2), 0);         // 40 > 32: the pattern length, stored as 0
    EXPECT_EQ (PatternStore::getVelocity (edit, 2, 63, 4), 44);     // step 70 -> 63, 300 -> low 8 bits
    EXPECT_EQ (PatternStore::getProbability (edit, 2, 3, 4), 40);
    EXPECT_EQ (PatternStore::getRepeats (edit, 2, 3, 4), -2);
    EXPECT_EQ (PatternStore::getOffset (edit, 2, 3, 4), -25);
    EXPECT_EQ (PatternStore::getVelocity (edit, 63, 1, 4), 60);     // row 99 -> 63
    EXPECT_EQ (PatternStore::getRowLength (edit, 4, 63), 5);
    // The pad for row 7 asked for 3 steps but has no notes, so its length is not taken over.
    EXPECT_EQ (PatternStore::getRowLength (edit, 4, 7), 0);
    EXPECT_EQ (h.seq->getPatternName (4), "Verse");
    // The tree gets the corrected length too, not the 20 that was passed in, so tree and store
    // agree.
    EXPECT_EQ (static_cast<int> (h.seq->getSequencerTree().getChild (4).getProperty ("NumSteps")), 32);

    // Committed: the play copy has it.
    PatternStore::PlayCopyReader reader (h.seq->getPatternStore());
    EXPECT_EQ (PatternStore::getVelocity (reader.get(), 2, 3, 4), 90);
}

TEST (SequencerStateTest, WrongTreeTypesAreIgnored)
{
    SequencerHarness h;
    h.hit (0, 0, 100, 1);
    h.commit();

    // Each call checks the type name of its tree. "Pattern" is a valid type for setPatternTree()
    // but not for a bank, so all three calls must return without touching the hit.
    h.seq->setPatternTree (1, juce::ValueTree ("Patter"), true);
    h.seq->setPatternBankTree (juce::ValueTree ("Pattern"));
    h.seq->setSequencerState (juce::ValueTree ("Sequence"));
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 0, 1), 100);
}

TEST (SequencerStateTest, SavedPatternDropsRowLengthsOfRowsWithoutHits)
{
    SequencerHarness h;
    PatternStore::setPatternLength (h.edit(), 0, 32);
    // Rows 1 and 2 both get a length of their own, but only row 2 gets a hit. The saved tree has a
    // pad just for rows with hits, so the 5 steps of row 1 are lost on saving.
    PatternStore::setRowLength (h.edit(), 0, 1, 5);
    PatternStore::setRowLength (h.edit(), 0, 2, 7);
    h.hit (2, 3, 80);
    PatternStore::setPan (h.edit(), 2, 3, -10, 0);
    h.commit();

    const auto tree = h.seq->getPatternTree (0);
    EXPECT_EQ (static_cast<int> (tree.getProperty ("NumSteps")), 32);
    // A pattern without a name is saved without the property rather than with an empty string.
    EXPECT_FALSE (tree.hasProperty ("PatName"));
    ASSERT_EQ (tree.getNumChildren(), 1);

    const auto pad = tree.getChild (0);
    EXPECT_EQ (static_cast<int> (pad.getProperty ("Row")), 2);
    EXPECT_EQ (static_cast<int> (pad.getProperty ("NumSteps")), 7);
    ASSERT_EQ (pad.getNumChildren(), 1);

    const auto note = pad.getChild (0);
    // The names and their order are both checked, so adding or moving a key in the saved note
    // fails here.
    const char* keys[] = { "Step", "Vel", "Pro", "Rep", "Off", "Pan", "Pit", "Cen", "Fil" };
    ASSERT_EQ (note.getNumProperties(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (note.getPropertyName (i).toString(), keys[i]);
    EXPECT_EQ (static_cast<int> (note.getProperty ("Pan")), -10);
}

TEST (SequencerStateTest, BankWithFewerChildrenChangesOnlyThosePatterns)
{
    SequencerHarness source, target;
    for (int p = 0; p < 16; ++p)
        source.hit (p % 64, p, 50 + p, p);
    PatternStore::setPatternLength (source.edit(), 3, 64);
    source.commit();

    auto bank = source.seq->getPatternBankTree();
    ASSERT_EQ (bank.getNumChildren(), 16);
    // Removing index 10 moves the later children down, so the loop ends with children 0 to 9 left.
    while (bank.getNumChildren() > 10)
        bank.removeChild (10, nullptr);

    target.hit (0, 0, 99, 12);
    target.commit();
    target.seq->setPatternBankTree (bank);

    for (int p = 0; p < 10; ++p)
        EXPECT_EQ (PatternStore::getVelocity (target.edit(), p, p, p), 50 + p);
    EXPECT_EQ (PatternStore::getPatternLength (target.edit(), 3), 64);
    // Pattern 12 has no child in the shortened bank and keeps its old hit. Pattern 11 stays empty
    // although the source had one with velocity 61 there.
    EXPECT_EQ (PatternStore::getVelocity (target.edit(), 0, 0, 12), 99);
    EXPECT_FALSE (PatternStore::patternHasNotes (target.edit(), 11));
}

TEST (SequencerStateTest, SequencerStateRoundTrips)
{
    SequencerHarness source;
    source.hit (5, 9, 77, 2);
    PatternStore::setFilter (source.edit(), 5, 9, -30, 2);
    // The row length of 48 comes back only if the pattern length of 64 is loaded first; against
    // the default of 16 it would count as too long and be stored as 0.
    PatternStore::setPatternLength (source.edit(), 2, 64);
    PatternStore::setRowLength (source.edit(), 2, 5, 48);
    source.commit();
    source.setSpeedMod (3);
    source.seq->getSequencerTree().getChild (2).setProperty ("PatName", "Chorus", nullptr);
    source.setParameter ("SeqBpmManual", 98.5f);
    source.setParameter ("SeqShuffle", 0.25f);
    source.setParameter ("SeqSync", 0.0f);
    source.setParameter ("RowSVPHuman12", 1.0f);
    source.setParameter ("RowPositionHuman12", 0.4f);
    source.setParameter ("SeqPlayManual", 1.0f);

    juce::ValueTree saved;
    source.seq->getSequencerState (saved);
    EXPECT_EQ (saved.getType().toString(), "Sequencer");
    // The transport and record switches are left out of the saved state, so loading a project
    // cannot start playback or recording.
    EXPECT_FALSE (saved.hasProperty ("SeqPlayManual"));
    EXPECT_FALSE (saved.hasProperty ("SeqRecord"));
    EXPECT_EQ (static_cast<int> (saved.getProperty ("SeqSync")), 0);
    EXPECT_EQ (static_cast<int> (saved.getProperty ("RowSVPHuman12")), 1);

    // Through the host state's stream format.
    juce::MemoryOutputStream out;
    saved.writeToStream (out);
    const auto restored = juce::ValueTree::readFromData (out.getData(), out.getDataSize());

    SequencerHarness target;
    // A name already in the target shows that loading replaces it, while pattern 3, which has none
    // in the saved state, stays empty.
    target.seq->getSequencerTree().getChild (2).setProperty ("PatName", "Old name", nullptr);
    target.seq->setSequencerState (restored);

    auto& apvts = target.seq->getSequencerApvts();
    // Parameters pass through a 0 to 1 value as floats, so the tempo is compared with a small
    // tolerance.
    EXPECT_NEAR (apvts.getRawParameterValue ("SeqBpmManual")->load(), 98.5f, 0.001f);
    EXPECT_NEAR (apvts.getRawParameterValue ("SeqShuffle")->load(), 0.25f, 1.0e-6f);
    EXPECT_EQ (apvts.getRawParameterValue ("SeqSync")->load(), 0.0f);
    EXPECT_EQ (apvts.getRawParameterValue ("RowSVPHuman12")->load(), 1.0f);
    EXPECT_NEAR (apvts.getRawParameterValue ("RowPositionHuman12")->load(), 0.4f, 1.0e-6f);
    // The source was playing when it was saved, but the target stays stopped.
    EXPECT_EQ (apvts.getRawParameterValue ("SeqPlayManual")->load(), 0.0f);
    EXPECT_EQ (target.seq->getSpeedMultiplier(), 2.0);
    EXPECT_EQ (target.seq->getPatternName (2), "Chorus");
    EXPECT_EQ (target.seq->getPatternName (3), "");
    EXPECT_EQ (PatternStore::getVelocity (target.edit(), 5, 9, 2), 77);
    EXPECT_EQ (PatternStore::getFilter (target.edit(), 5, 9, 2), -30);
    EXPECT_EQ (PatternStore::getPatternLength (target.edit(), 2), 64);
    EXPECT_EQ (PatternStore::getRowLength (target.edit(), 2, 5), 48);
}

TEST (SequencerStateTest, LoadingClampsOutOfRangeValues)
{
    SequencerHarness h;
    juce::ValueTree state ("Sequencer");
    state.setProperty ("SeqSpeedMod", 12, nullptr);
    state.setProperty ("SeqBpmManual", 5000.0, nullptr);
    state.setProperty ("SeqShuffle", -3.0, nullptr);
    // Here "SeqNumSteps" is a choice, not a count: 1 means 32 steps, used for patterns that have
    // no "NumSteps" of their own.
    state.setProperty ("SeqNumSteps", 1, nullptr);

    juce::ValueTree noLength ("Pattern");
    auto pad = makePad (0, 0);
    pad.appendChild (makeNote (2, 100), nullptr);
    noLength.appendChild (pad, nullptr);
    state.appendChild (noLength, nullptr);

    // The second child is pattern 1. Its 48 steps go up to 64, in the store and in the tree.
    juce::ValueTree oddLength ("Pattern");
    oddLength.setProperty ("NumSteps", 48, nullptr);
    state.appendChild (oddLength, nullptr);

    h.seq->setSequencerState (state);
    // Loading clamps the speed choice to the nearest end, 12 to 4, whereas a bad value set
    // directly in the tree plays at speed 1.0.
    EXPECT_EQ (static_cast<int> (h.seq->getSequencerTree().getProperty ("SeqSpeedMod")), 4);
    EXPECT_EQ (h.seq->getSequencerApvts().getRawParameterValue ("SeqBpmManual")->load(), 240.0f);
    EXPECT_EQ (h.seq->getSequencerApvts().getRawParameterValue ("SeqShuffle")->load(), 0.0f);
    EXPECT_EQ (PatternStore::getPatternLength (h.edit(), 0), 32);   // "SeqNumSteps" 1
    EXPECT_EQ (PatternStore::getPatternLength (h.edit(), 1), 64);
    EXPECT_EQ (static_cast<int> (h.seq->getSequencerTree().getChild (1).getProperty ("NumSteps")), 64);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 2, 0), 100);
}

TEST (SequencerStateTest, ResetToDefaultClearsPatternsAndParametersButNotTransport)
{
    SequencerHarness h;
    h.hit (1, 1, 100, 5);
    h.commit();
    h.setSpeedMod (0);
    h.seq->getSequencerTree().getChild (5).setProperty ("PatName", "X", nullptr);
    h.setParameter ("SeqShuffle", 0.8f);
    h.setParameter ("RowShuffle3", 0.8f);
    // Sync goes off before the own transport starts, so that the reset really switches sync from 0
    // to 1 and the stop it causes can be seen.
    h.setParameter ("SeqSync", 0.0f);
    h.setParameter ("SeqPlayManual", 1.0f);

    h.seq->resetToDefault();

    auto& apvts = h.seq->getSequencerApvts();
    EXPECT_FALSE (PatternStore::patternHasNotes (h.edit(), 5));
    EXPECT_EQ (h.seq->getSpeedMultiplier(), 1.0);
    EXPECT_EQ (h.seq->getPatternName (5), "");
    EXPECT_EQ (apvts.getRawParameterValue ("SeqShuffle")->load(), 0.0f);
    EXPECT_EQ (apvts.getRawParameterValue ("RowShuffle3")->load(), 0.0f);
    EXPECT_EQ (apvts.getRawParameterValue ("SeqSync")->load(), 1.0f);
    // In the plug-in, switching sync back on stops the own transport.
    EXPECT_EQ (apvts.getRawParameterValue ("SeqPlayManual")->load(), 0.0f);
}

TEST (SequencerStateTest, SyncOnStopsTheOwnTransportOnlyInThePlugin)
{
    for (bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone);
        SequencerHarness h (standalone);
        // In the plug-in sync is on by default, so it has to go off first; otherwise setting it to
        // 1 below would be no change.
        h.setParameter ("SeqSync", 0.0f);
        h.setParameter ("SeqPlayManual", 1.0f);
        h.setParameter ("SeqSync", 1.0f);
        EXPECT_EQ (h.seq->getSequencerApvts().getRawParameterValue ("SeqPlayManual")->load(), standalone ? 1.0f : 0.0f);
    }
}

TEST (SequencerStateTest, ActivePatternSwitchWhileStoppedDoesNotDisturbTheStart)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    for (int s = 0; s < 16; ++s)
        h.hit (0, s, 100, 3);
    h.commit();

    // The property change takes effect at once: the current pattern is read back without a block
    // or a timer callback, and the host is told that its saved state is out of date.
    h.appState.setProperty ("guiActivePattern", 3, nullptr);
    EXPECT_EQ (h.seq->getCurrentPattern(), 3);
    EXPECT_TRUE (static_cast<bool> (h.appState.getProperty ("stateHiddenParamChanged")));

    h.startHost (120.0);
    // This runs 27562 samples. Steps 0 to 4 begin inside it, and step 5 begins at 27562.5 at the
    // earliest, just past the end.
    h.runSamples (static_cast<juce::int64> (5 * 5512.5));
    const auto ons = h.ons (36);
    ASSERT_EQ (ons.size(), 5u);   // steps 0..4, each once
    // The first block after the start only latches the transport, so the first hit sounds at the
    // beginning of the second block of 512 samples.
    EXPECT_EQ (ons[0].time, 512);
}

TEST (SequencerStateTest, CommitSignalsTellTheEditorWhatToRedraw)
{
    SequencerHarness h;
    KeyCounter rowRepaints (h.appState, "guiRepaintSeqGridRow");
    KeyCounter gridRepaints (h.appState, "guiRepaintSeqGrid");
    KeyCounter recreates (h.appState, "guiRecreateSeqGrid");
    KeyCounter buttons (h.appState, "guiUpdatePatternButtons");

    // A row number asks for that row alone, -1 for the whole grid, and true for a new grid
    // whatever the row. Each of the four commits updates the pattern buttons.
    h.seq->commitPatternEdit (false, 4);
    h.seq->commitPatternEdit (false, 4);   // the same row again still repaints
    h.seq->commitPatternEdit (false, -1);
    h.seq->commitPatternEdit (true, 4);

    // ValueTree sends no message when a property is set to the value it already has, so the second
    // commit of row 4 needs a forced message to reach a count of 2.
    EXPECT_EQ (rowRepaints.count, 2);
    EXPECT_EQ (gridRepaints.count, 1);
    EXPECT_EQ (recreates.count, 1);
    EXPECT_EQ (buttons.count, 4);
    EXPECT_EQ (static_cast<int> (h.appState.getProperty ("guiRepaintSeqGridRow")), 4);
}

TEST (SequencerStateTest, APatternNoteForTheShownPatternChangesNothing)
{
    SequencerHarness h;
    h.prepare (44100.0, 512);
    h.appState.setProperty ("guiActivePattern", 2, nullptr);
    // Choosing pattern 2 above has set this flag, so it is cleared here, and the counter is
    // created afterwards so as not to count that switch.
    h.appState.setProperty ("stateHiddenParamChanged", false, nullptr);
    KeyCounter recreates (h.appState, "guiRecreateSeqGrid");

    // Notes 12 to 27 pick patterns 1 to 16: the one shown again is no edit and needs no new grid.
    h.input.addEvent (juce::MidiMessage::noteOn (1, 14, (juce::uint8) 100), 0);
    h.runBlock (512);
    h.seq->timerCallback();
    EXPECT_EQ (h.seq->getCurrentPattern(), 2);
    EXPECT_EQ (recreates.count, 0);
    EXPECT_FALSE (static_cast<bool> (h.appState.getProperty ("stateHiddenParamChanged")));

    // Another pattern: the editor's grid and the host's state follow.
    h.input.addEvent (juce::MidiMessage::noteOn (1, 17, (juce::uint8) 100), 0);
    h.runBlock (512);
    h.seq->timerCallback();
    EXPECT_EQ (recreates.count, 1);
    // Note 17 is 5 above note 12, so it picks index 5. The timer callback writes it to the tree
    // after process() has taken the note.
    EXPECT_EQ (static_cast<int> (h.appState.getProperty ("guiActivePattern")), 5);
    EXPECT_TRUE (static_cast<bool> (h.appState.getProperty ("stateHiddenParamChanged")));
}

TEST (SequencerStateTest, StopSignalReachesTheEditorThroughTheTimer)
{
    SequencerHarness h;
    KeyCounter stops (h.appState, "guiSeqStoppingPlayback");
    h.prepare (44100.0, 512);
    h.startHost (120.0);
    h.runSamples (512 * 3);
    h.head.setPlaying (false);
    h.runBlock (512);

    // process() only notes the stop. The first timer callback passes it on and uses it up, so the
    // second one sends nothing.
    EXPECT_EQ (stops.count, 0);
    h.seq->timerCallback();
    EXPECT_EQ (stops.count, 1);
    h.seq->timerCallback();
    EXPECT_EQ (stops.count, 1);
}
