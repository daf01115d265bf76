/*
 * Checks the path from a played note to a hit in the pattern. The processor takes note-ons and
 * note-offs block by block, and writeRecordedNotes() puts each finished note into the edit copy
 * and returns a bit set of the rows it wrote. Notes count only while "SeqRecord" is armed and the
 * transport runs, which is the state startRecording() sets up. What the host transport does to the
 * record state is read after timerCallback(), which the tests call by hand.
 */
#include "SequencerTestSupport.h"

namespace
{
    // Starts the host and plays the latch block, so the next block records.
    void startRecording (SequencerHarness& h)
    {
        h.prepare (44100.0, 64);
        // Arming comes before the host starts, so the latch block already meets both the armed
        // parameter and the running transport.
        h.setParameter ("SeqRecord", 1.0f);
        h.startHost (120.0);
        h.runBlock (64);
    }

    // Plays a note-on in a block that starts at `positionSteps` (4/4, speed 1) and its
    // note-off a few blocks later.
    void playNoteAt (SequencerHarness& h, double positionSteps, int note, int velocity)
    {
        // At speed 1 four steps make a quarter note, so step 7.49 is PPQ 1.8725. The note-on at
        // sample 10 adds only about 0.002 of a step (5512.5 samples at 120 BPM), which keeps it
        // below 7.5.
        h.head.setPpqPosition (positionSteps / 4.0);
        h.input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 10);
        h.runBlock (64);
        h.runBlock (64);
        h.input.addEvent (juce::MidiMessage::noteOff (1, note), 3);
        h.runBlock (64);
    }
}

TEST (SequencerRecordingTest, NotesLandAtTheStepWhereTheyBegan)
{
    struct Case { double position; int step; };
    // The start is rounded to the nearest step, with a half going up, and wraps at the 16 steps of
    // the default pattern: 15.6 rounds to 16 and becomes 0, 19.2 rounds to 19 and becomes 3.
    for (auto c : { Case { 7.49, 7 }, Case { 7.50, 8 }, Case { 15.6, 0 }, Case { 3.0, 3 }, Case { 19.2, 3 } })
    {
        SCOPED_TRACE (c.position);
        SequencerHarness h;
        startRecording (h);
        playNoteAt (h, c.position, 38, 101);

        const auto rows = h.seq->writeRecordedNotes();
        EXPECT_TRUE (rows[2]);
        EXPECT_EQ (rows.countNumberOfSetBits(), 1);
        EXPECT_EQ (PatternStore::getVelocity (h.edit(), 2, c.step, 0), 101);
        EXPECT_EQ (PatternStore::getProbability (h.edit(), 2, c.step, 0), 100);
        EXPECT_EQ (PatternStore::getRepeats (h.edit(), 2, c.step, 0), 0);
    }
}

TEST (SequencerRecordingTest, RecordingKeepsOtherCellValuesAndCommits)
{
    SequencerHarness h;
    // Recording treats old cell values in two ways: the pan of 33 has to survive, while 3 repeats
    // and probability 20 go back to 0 and 100.
    PatternStore::setPan (h.edit(), 0, 4, 33, 0);
    PatternStore::setRepeats (h.edit(), 0, 4, 3, 0);
    PatternStore::setProbability (h.edit(), 0, 4, 20, 0);
    h.commit();
    startRecording (h);
    playNoteAt (h, 4.1, 36, 64);

    h.seq->writeRecordedNotes();
    // Reading the play copy instead of the edit copy proves that writeRecordedNotes() commits by
    // itself; the test makes no commit after recording.
    PatternStore::PlayCopyReader reader (h.seq->getPatternStore());
    EXPECT_EQ (PatternStore::getVelocity (reader.get(), 0, 4, 0), 64);
    EXPECT_EQ (PatternStore::getPan (reader.get(), 0, 4, 0), 33);
    EXPECT_EQ (PatternStore::getRepeats (reader.get(), 0, 4, 0), 0);
    EXPECT_EQ (PatternStore::getProbability (reader.get(), 0, 4, 0), 100);
}

TEST (SequencerRecordingTest, SharedNotesGoToTheLowerRowAndUnknownNotesAreDropped)
{
    SequencerHarness h;
    PatternStore::setRowNote (h.edit(), 9, 50);
    PatternStore::setRowNote (h.edit(), 20, 50);
    h.commit();
    startRecording (h);
    playNoteAt (h, 2.0, 50, 90);
    playNoteAt (h, 5.0, 120, 90);   // no row plays note 120

    const auto rows = h.seq->writeRecordedNotes();
    // Two notes were played but one bit is set: note 50 went to row 9 alone, and note 120 left no
    // trace.
    EXPECT_EQ (rows.countNumberOfSetBits(), 1);
    EXPECT_TRUE (rows[9]);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 9, 2, 0), 90);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 20, 2, 0), 0);
}

TEST (SequencerRecordingTest, HeldNoteIsRecordedOnceOnRelease)
{
    SequencerHarness h;
    startRecording (h);
    h.head.setPpqPosition (1.0);
    h.input.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 70), 0);
    h.runBlock (64);

    EXPECT_TRUE (h.seq->writeRecordedNotes().isZero());   // still held

    // These 30 blocks are 1920 samples, about a third of a step, so the note spans many blocks and
    // its start has to be remembered until the release.
    for (int b = 0; b < 30; ++b)
        h.runBlock (64);
    h.input.addEvent (juce::MidiMessage::noteOff (1, 40), 0);
    h.runBlock (64);

    // The call that returns a note also takes it out of the queue, which is why the next one comes
    // back empty.
    const auto rows = h.seq->writeRecordedNotes();
    EXPECT_TRUE (rows[4]);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 4, 4, 0), 70);
    EXPECT_TRUE (h.seq->writeRecordedNotes().isZero());   // only once
}

TEST (SequencerRecordingTest, NothingIsRecordedWhileStoppedOrUnarmed)
{
    SequencerHarness h;
    h.prepare (44100.0, 64);
    h.startHost (120.0);
    h.runBlock (64);
    playNoteAt (h, 3.0, 36, 90);   // playing but not armed
    EXPECT_TRUE (h.seq->writeRecordedNotes().isZero());

    h.head.setPlaying (false);
    // One block with the head stopped lets the processor see the stop before "SeqRecord" is armed,
    // so the note below meets an armed but idle sequencer.
    h.runBlock (64);
    h.setParameter ("SeqRecord", 1.0f);
    h.input.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 0);
    h.input.addEvent (juce::MidiMessage::noteOff (1, 36), 9);
    h.runBlock (64);
    EXPECT_TRUE (h.seq->writeRecordedNotes().isZero());
}

TEST (SequencerRecordingTest, ReArmingForgetsNotesHeldBefore)
{
    SequencerHarness h;
    startRecording (h);
    h.head.setPpqPosition (0.5);
    h.input.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 0);
    h.runBlock (64);

    // Recording is switched off and on again while the note is held.
    h.setParameter ("SeqRecord", 0.0f);
    // Both changes fall between two blocks, so comparing the value from block to block would show
    // 1 throughout. The held note is dropped only if the switching itself is noticed, and its
    // later note-off must then find nothing to finish.
    h.setParameter ("SeqRecord", 1.0f);
    h.runBlock (64);
    h.input.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    h.runBlock (64);

    EXPECT_TRUE (h.seq->writeRecordedNotes().isZero());
}

TEST (SequencerRecordingTest, ArmingStandbyAndStopFollowTheTransport)
{
    SequencerHarness h;
    h.prepare (44100.0, 64);
    h.setParameter ("SeqRecord", 1.0f);
    EXPECT_TRUE (static_cast<bool> (h.appState.getProperty ("SeqIsRecStandby")));

    h.startHost (120.0);
    h.runBlock (64);
    h.runBlock (64);
    // Standby was set as soon as the parameter was armed, but the start is seen in process(); the
    // timer callback then carries it to the "AppState" tree.
    h.seq->timerCallback();
    EXPECT_FALSE (static_cast<bool> (h.appState.getProperty ("SeqIsRecStandby")));
    EXPECT_EQ (h.seq->getSequencerApvts().getRawParameterValue ("SeqRecord")->load(), 1.0f);

    h.head.setPlaying (false);
    h.runBlock (64);
    h.seq->timerCallback();
    EXPECT_EQ (h.seq->getSequencerApvts().getRawParameterValue ("SeqRecord")->load(), 0.0f);
    EXPECT_FALSE (static_cast<bool> (h.appState.getProperty ("SeqIsRecStandby")));
}

TEST (SequencerRecordingTest, StoppingTheOwnTransportSwitchesRecordingOff)
{
    SequencerHarness h (true);
    // Without a play head the processor gets a null pointer, so "SeqPlayManual" alone drives the
    // transport.
    h.useHead = false;
    h.prepare (44100.0, 64);
    h.setParameter ("SeqPlayManual", 1.0f);
    h.setParameter ("SeqRecord", 1.0f);
    h.runBlock (64);
    // Here recording goes off with the parameter change itself. No block or timer callback runs in
    // between, unlike after a host stop.
    h.setParameter ("SeqPlayManual", 0.0f);
    EXPECT_EQ (h.seq->getSequencerApvts().getRawParameterValue ("SeqRecord")->load(), 0.0f);
}
