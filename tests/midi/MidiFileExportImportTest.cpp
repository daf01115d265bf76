/*
 * Checks that patterns survive the way into and out of standard MIDI files. For export, cells are
 * set in the edit pattern, committed and written out, and readNotes reads the file back through
 * JUCE in ticks. For import, MidiBytes builds files byte by byte, so that timing, running status
 * and damaged data are exact, and the tests look at the cells that result. Unless a row is given
 * another note, row r stands for key 36 + r. The fixture gives each test its own folder and
 * sequencer.
 */
#include "SequencerTestSupport.h"
#include <cstdint>

namespace
{
    // A standard MIDI file assembled byte by byte.
    struct MidiBytes
    {
        std::vector<std::uint8_t> bytes;

        // Takes ints so that characters, data and status bytes can be mixed in one list; each
        // value keeps its low 8 bits.
        void add (std::initializer_list<int> values)
        {
            for (auto v : values)
                bytes.push_back (static_cast<std::uint8_t> (v));
        }

        // The 6 is the fixed length of the header data, followed by three big-endian 16-bit
        // fields. The high bytes of format and track count are fixed at 0, so both must stay below
        // 256. A division whose top bit is set means SMPTE time instead of ticks per quarter.
        void header (int format, int numTracks, int divisionHigh, int divisionLow)
        {
            add ({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, numTracks, divisionHigh, divisionLow });
        }

        // The length is written big-endian in four bytes, so 300 bytes of events give 0, 0, 1, 44.
        // Nothing is added to the events: they must bring their own delta times and end-of-track
        // event.
        void track (const std::vector<std::uint8_t>& events)
        {
            const auto n = events.size();
            add ({ 'M', 'T', 'r', 'k', (int) (n >> 24) & 0xff, (int) (n >> 16) & 0xff, (int) (n >> 8) & 0xff, (int) n & 0xff });
            bytes.insert (bytes.end(), events.begin(), events.end());
        }

        juce::File write (const juce::File& folder, const juce::String& name) const
        {
            auto file = folder.getChildFile (name);
            file.replaceWithData (bytes.data(), bytes.size());
            return file;
        }
    };

    std::vector<std::uint8_t> events (std::initializer_list<int> values)
    {
        std::vector<std::uint8_t> v;
        for (auto x : values)
            v.push_back (static_cast<std::uint8_t> (x));
        return v;
    }

    // Times are in ticks; off is -1 if no matching note-off was found.
    struct Note { double on, off; int velocity; };

    // Reads a written file back: ticks per quarter, and the notes of one key in time order.
    std::vector<Note> readNotes (const juce::File& file, int key, short* timeFormat = nullptr, double* lastTick = nullptr,
                                 int* tempo = nullptr)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        // The true asks JUCE to match note-ons with their note-offs, which is what fills
        // noteOffObject below. Times stay in ticks because they are never converted to seconds.
        EXPECT_TRUE (midi.readFrom (in, true));
        if (timeFormat != nullptr)
            *timeFormat = midi.getTimeFormat();

        std::vector<Note> notes;
        if (midi.getNumTracks() < 1)
            return notes;

        // Only the first track is read, so the exported notes, the tempo and the end of the
        // pattern are all expected there.
        const auto* track = midi.getTrack (0);
        for (const auto* e : *track)
        {
            if (tempo != nullptr && e->message.isTempoMetaEvent())
                *tempo = juce::roundToInt (e->message.getTempoSecondsPerQuarterNote() * 1.0e6);
            // The maximum builds on the caller's value, which must therefore start at 0. All
            // events count, not just notes, so the end of the track shows the pattern's length
            // even if its last steps are empty.
            if (lastTick != nullptr)
                *lastTick = juce::jmax (*lastTick, e->message.getTimeStamp());
            if (e->message.isNoteOn() && e->message.getNoteNumber() == key)
                notes.push_back ({ e->message.getTimeStamp(),
                                   e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0,
                                   e->message.getVelocity() });
        }
        return notes;
    }

    struct MidiFileFixture : ::testing::Test
    {
        // Used for its unique path, at which SetUp creates a folder. TearDown deletes that folder
        // with its contents, because TemporaryFile removes just a single file or empty folder.
        juce::TemporaryFile folderHolder;
        juce::File folder;
        SequencerHarness h;

        void SetUp() override
        {
            folder = folderHolder.getFile();
            folder.createDirectory();
        }

        void TearDown() override { folder.deleteRecursively(); }
    };
}

TEST_F (MidiFileFixture, ExportWritesWhatThePatternPlays)
{
    // 100 beats per minute are 60,000,000 / 100 = 600,000 microseconds per quarter, the tempo
    // expected in the file.
    h.appState.setProperty ("stateHostBpm", 100.0, nullptr);
    h.hit (0, 0, 90);
    PatternStore::setOffset (h.edit(), 0, 0, -20, 0);     // before the pattern start: starts at 0
    h.hit (1, 15, 80);
    PatternStore::setOffset (h.edit(), 1, 15, 30, 0);     // past the end: cut at the end
    h.hit (2, 4, 70);
    PatternStore::setRepeats (h.edit(), 2, 4, -1, 0);     // two notes inside the step
    h.hit (3, 6, 60);
    PatternStore::setRepeats (h.edit(), 3, 6, 2, 0);      // three steps long
    h.hit (4, 2, 50);
    PatternStore::setProbability (h.edit(), 4, 2, 0, 0);  // never plays
    h.commit();

    const auto file = folder.getChildFile ("Pattern 1.mid");
    ASSERT_TRUE (h.seq->exportPatternToMidiFile (0, file));

    short timeFormat = 0;
    double lastTick = 0.0;
    int tempo = 0;
    const auto first = readNotes (file, 36, &timeFormat, &lastTick, &tempo);
    EXPECT_EQ (timeFormat, 960);
    EXPECT_EQ (tempo, 600000);
    // At 960 ticks per quarter a step is a sixteenth of 240 ticks, so 16 steps end at 3840.
    EXPECT_EQ (lastTick, 16 * 240.0);

    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0].on, 0.0);
    // An offset of -20 percent is 48 ticks, so the note would run from -48 to 192. Its start is
    // cut to 0 while its end stays, instead of the whole note being moved.
    EXPECT_EQ (first[0].off, 192.0);
    EXPECT_EQ (first[0].velocity, 90);

    const auto last = readNotes (file, 37);
    ASSERT_EQ (last.size(), 1u);
    // 30 percent of 240 is 72, so the full note would end at 3912; it is cut at 3840.
    EXPECT_EQ (last[0].on, 15 * 240.0 + 72.0);
    EXPECT_EQ (last[0].off, 16 * 240.0);

    const auto inside = readNotes (file, 38);
    ASSERT_EQ (inside.size(), 2u);
    // Step 4 starts at 4 * 240 = 960, and a repeat value of -1 splits its 240 ticks into two
    // halves. A positive 2, as in row 3, lengthens the note by two steps instead.
    EXPECT_EQ (inside[0].on, 960.0);
    EXPECT_EQ (inside[0].off, 1080.0);
    EXPECT_EQ (inside[1].on, 1080.0);
    EXPECT_EQ (inside[1].off, 1200.0);

    const auto longNote = readNotes (file, 39);
    ASSERT_EQ (longNote.size(), 1u);
    EXPECT_EQ (longNote[0].off - longNote[0].on, 720.0);

    EXPECT_TRUE (readNotes (file, 40).empty());

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    int fileType = -1;
    // Read once more because readNotes does not pass on the file type.
    ASSERT_TRUE (midi.readFrom (in, true, &fileType));
    EXPECT_EQ (fileType, 1);
}

TEST_F (MidiFileFixture, ExportStepLengthFollowsTheSpeed)
{
    struct Case { int speedMod; double ticksPerStep; };
    // The step goes from a quarter note at 0 to a sixty-fourth at 4; 960 ticks per quarter still
    // divide evenly, so the comparisons can be exact.
    for (auto c : { Case { 0, 960.0 }, Case { 2, 240.0 }, Case { 3, 120.0 }, Case { 4, 60.0 } })
    {
        SCOPED_TRACE (c.speedMod);
        h.setSpeedMod (c.speedMod);
        // The harness lives through all rounds, so the cell of the round before is cleared first.
        // The file name is reused too, and each export must replace the last.
        PatternStore::clearPattern (h.edit(), 0);
        h.hit (0, 3);
        h.commit();

        const auto file = folder.getChildFile ("speed.mid");
        ASSERT_TRUE (h.seq->exportPatternToMidiFile (0, file));
        double lastTick = 0.0;
        const auto notes = readNotes (file, 36, nullptr, &lastTick);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0].on, 3 * c.ticksPerStep);
        EXPECT_EQ (notes[0].off - notes[0].on, c.ticksPerStep);
        // The sole note ends after step 4, so this tick comes from the end of the track and not
        // from a note.
        EXPECT_EQ (lastTick, 16 * c.ticksPerStep);
    }
}

TEST_F (MidiFileFixture, ExportUsesTheExportedPatternsOwnLengthAndRowSwing)
{
    // The editor shows pattern 0 (16 steps); pattern 3 has 64 steps.
    PatternStore::setPatternLength (h.edit(), 3, 64);
    // Step 40 lies beyond the 16 steps of pattern 0 and would be lost if the export used the
    // length of the pattern being shown.
    h.hit (0, 40, 100, 3);
    // A three-step row with swing: swing follows the row's own step, as in playback.
    PatternStore::setRowLength (h.edit(), 3, 1, 3);
    for (int s = 0; s < 3; ++s)
        h.hit (1, s, 100, 3);
    h.commit();
    // Full swing delays a swung step by half its length, 120 of 240 ticks.
    h.setParameter ("SeqShuffle", 1.0f);

    const auto file = folder.getChildFile ("own.mid");
    ASSERT_TRUE (h.seq->exportPatternToMidiFile (3, file));

    double lastTick = 0.0;
    const auto far = readNotes (file, 36, nullptr, &lastTick);
    ASSERT_EQ (far.size(), 1u);
    EXPECT_EQ (far[0].on, 40 * 240.0);
    EXPECT_EQ (lastTick, 64 * 240.0);

    const auto swung = readNotes (file, 37);
    // The three-step row repeats across the 64 steps, so more notes come out than the three cells
    // set. Steps 3 and 4 tell the two ways of counting apart: by pattern step 3 would be swung, by
    // row step it is 4.
    ASSERT_GE (swung.size(), 6u);
    EXPECT_EQ (swung[0].on, 0.0);                 // step 0, row step 0
    EXPECT_EQ (swung[1].on, 240.0 + 120.0);       // step 1, row step 1: swung
    EXPECT_EQ (swung[3].on, 3 * 240.0);           // step 3, row step 0: not swung
    EXPECT_EQ (swung[4].on, 4 * 240.0 + 120.0);   // step 4, row step 1: swung
    // Step 1 starts at 360 and would last until 600, but the same key sounds again before that, so
    // its note-off moves forward to the next note-on.
    EXPECT_EQ (swung[1].off, swung[2].on);        // retriggered in time: released where it sounds again
}

TEST_F (MidiFileFixture, ExportReplacesAnOldFileAndReportsFailure)
{
    const auto file = folder.getChildFile ("Pattern 2.mid");
    // The old file is far larger than any export here. JUCE's FileOutputStream starts at the end
    // of an existing file, so old content left in place would show in the size.
    juce::MemoryBlock junk (100000, true);
    file.replaceWithData (junk.getData(), junk.getSize());

    h.hit (0, 0);
    h.commit();
    ASSERT_TRUE (h.seq->exportPatternToMidiFile (0, file));
    EXPECT_LT (file.getSize(), 1000);
    EXPECT_EQ (readNotes (file, 36).size(), 1u);

    // The parent folder does not exist, so the file cannot be opened. The second call names an
    // existing file but a pattern index that is out of range.
    EXPECT_FALSE (h.seq->exportPatternToMidiFile (0, folder.getChildFile ("missing").getChildFile ("x.mid")));
    EXPECT_FALSE (h.seq->exportPatternToMidiFile (16, file));
}

TEST_F (MidiFileFixture, ExportLeavesSilencedRowsOut)
{
    h.prepare (44100.0, 64);
    h.hit (5, 0);
    h.hit (6, 0);
    h.commit();
    h.seq->getSilencedRows().setBit (5);
    // A block runs between silencing the row and exporting. Rows 5 and 6 hold equal hits, so the
    // missing key 41 can only be due to the silenced bit.
    h.runBlock (64);

    const auto file = folder.getChildFile ("silenced.mid");
    ASSERT_TRUE (h.seq->exportPatternToMidiFile (0, file));
    EXPECT_TRUE (readNotes (file, 41).empty());
    EXPECT_EQ (readNotes (file, 42).size(), 1u);
}

TEST_F (MidiFileFixture, ExportThenImportRoundTrips)
{
    struct Cell { int row, step, velocity, offset; };
    // The cells reach towards the limits: velocities 1 and 127, the last row, and an offset of
    // -49, just inside the window that still belongs to its step.
    const Cell cells[] = { { 0, 0, 100, 0 }, { 0, 4, 64, 12 }, { 3, 7, 127, -30 }, { 10, 15, 1, 45 }, { 63, 9, 90, -49 }, { 20, 2, 77, 0 } };
    for (auto c : cells)
    {
        h.hit (c.row, c.step, c.velocity);
        PatternStore::setOffset (h.edit(), c.row, c.step, c.offset, 0);
    }
    h.commit();

    const auto file = folder.getChildFile ("roundtrip.mid");
    ASSERT_TRUE (h.seq->exportPatternToMidiFile (0, file));
    // Importing into another pattern than the exported one makes sure the cells found there came
    // from the file.
    ASSERT_TRUE (h.seq->importMidiFileToPattern (7, file));

    int hits = 0;
    for (int r = 0; r < 64; ++r)
        for (int s = 0; s < 64; ++s)
            hits += PatternStore::getVelocity (h.edit(), r, s, 7) > 0 ? 1 : 0;
    // Counting the whole grid rules out extra hits, which checking the six cells alone would not
    // notice.
    EXPECT_EQ (hits, 6);

    for (auto c : cells)
    {
        SCOPED_TRACE (std::to_string (c.row) + "/" + std::to_string (c.step));
        EXPECT_EQ (PatternStore::getVelocity (h.edit(), c.row, c.step, 7), c.velocity);
        // A tolerance of 1 is needed because files hold whole ticks: 12 percent of 240 is 28.8,
        // and the import cuts fractions off again.
        EXPECT_NEAR (PatternStore::getOffset (h.edit(), c.row, c.step, 7), c.offset, 1);
        EXPECT_EQ (PatternStore::getRepeats (h.edit(), c.row, c.step, 7), 0);
        EXPECT_EQ (PatternStore::getProbability (h.edit(), c.row, c.step, 7), 100);
    }
}

TEST_F (MidiFileFixture, ImportsRunningStatusAndOtherResolutions)
{
    // Format 0, 96 ticks per quarter (24 per step), running status throughout.
    MidiBytes file;
    file.header (0, 1, 0, 96);
    file.track (events ({
        0x00, 0x90, 36, 100,       // tick 0: note 36 on
        0x0c, 36, 0,               // tick 12: running status, velocity 0 = off
        0x0c, 38, 80,              // tick 24: note 38, step 1 exactly
        0x1e, 38, 0,               // tick 54
        0x02, 0xc0, 5,             // tick 56: program change
        0x02, 0x90, 37, 64,        // tick 58: note 37 late in step 2's window
        0x06, 37, 0,               // tick 64
        0x00, 0xff, 0x2f, 0x00 }));

    h.hit (9, 9, 55, 2);   // the import replaces the pattern's cells
    h.commit();
    ASSERT_TRUE (h.seq->importMidiFileToPattern (2, file.write (folder, "running.mid")));

    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 0, 2), 100);
    EXPECT_EQ (PatternStore::getOffset (h.edit(), 0, 0, 2), 0);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 2, 1, 2), 80);
    EXPECT_EQ (PatternStore::getOffset (h.edit(), 2, 1, 2), 0);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 1, 2, 2), 64);
    // Tick 58 is nearest to step 2, whose window runs from 36 to 60. It lies 22 ticks in, and the
    // offset is that percentage less 50, so 91 gives 41.
    EXPECT_EQ (PatternStore::getOffset (h.edit(), 1, 2, 2), 41);   // w = trunc (22 / 24 * 100) = 91
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 9, 9, 2), 0);

    // The test does not commit after the import, so the import itself must have handed the cells
    // to the copy used for playback.
    PatternStore::PlayCopyReader reader (h.seq->getPatternStore());
    EXPECT_EQ (PatternStore::getVelocity (reader.get(), 1, 2, 2), 64);
}

TEST_F (MidiFileFixture, ImportsSeveralTracksWithTempoChanges)
{
    // Format 1, 480 ticks per quarter (120 per step): a tempo track and two note tracks.
    MidiBytes file;
    file.header (1, 3, 0x01, 0xe0);
    // The tempo halves at tick 960, but steps are counted in ticks, so the notes in the other
    // tracks must not shift.
    file.track (events ({
        0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,
        0x00, 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08,
        0x87, 0x40, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40,   // tick 960: tempo change
        0x00, 0xff, 0x2f, 0x00 }));
    // Delta times hold 7 bits per byte, with the top bit set on all but the last: 0x81 0x78 is 1 *
    // 128 + 120 = 248.
    file.track (events ({
        0x81, 0x78, 0x90, 40, 90,      // tick 248
        0x50, 0x80, 40, 0,
        0x00, 0xff, 0x2f, 0x00 }));
    file.track (events ({
        0x8e, 0x62, 0x99, 41, 33,      // tick 1890, channel 10: step 16, offset -25
        0x10, 41, 0,                   // running status note-off
        0xa6, 0x1a, 36, 120,           // tick 1890 + 4890 + 16 = 6796: step 57
        0x85, 0x20, 36, 0,
        0x83, 0x60, 36, 110,           // tick 7948: step 66, beyond the last step: dropped
        0x10, 36, 0,
        0x00, 0xff, 0x2f, 0x00 }));

    ASSERT_TRUE (h.seq->importMidiFileToPattern (0, file.write (folder, "tracks.mid")));

    // tick 248: step floor (248 / 120 + 0.5) = 2, window start 180, w = trunc (68 / 120 * 100) = 56
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 4, 2, 0), 90);
    EXPECT_EQ (PatternStore::getOffset (h.edit(), 4, 2, 0), 6);
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 5, 16, 0), 33);
    // Tick 1890 is nearest to step 16, whose window starts at 1860. 30 of 120 ticks are 25
    // percent, less 50 gives -25.
    EXPECT_EQ (PatternStore::getOffset (h.edit(), 5, 16, 0), -25);
    // tick 6796: step floor (56.63 + 0.5) = 57, window start 6780, w = 13
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 57, 0), 120);
    EXPECT_EQ (PatternStore::getOffset (h.edit(), 0, 57, 0), -37);

    int hits = 0;
    for (int s = 0; s < 64; ++s)
        hits += PatternStore::getVelocity (h.edit(), 0, s, 0) > 0 ? 1 : 0;
    // One hit in the row means the note at step 66 was dropped, not moved onto step 63 or wrapped
    // round to the start.
    EXPECT_EQ (hits, 1);
}

TEST_F (MidiFileFixture, ImportQuantisesAroundTheStepAndFillsSharedRows)
{
    MidiBytes file;
    file.header (0, 1, 0x03, 0xc0);   // 960 ticks per quarter
    file.track (events ({
        0x87, 0x22, 0x90, 50, 99,      // tick 930: 30 ticks before step 4
        0x20, 0x80, 50, 0,
        0x00, 0xff, 0x2f, 0x00 }));

    // Row 14 has key 50 by default, so three rows now share the note and each must receive the
    // hit.
    PatternStore::setRowNote (h.edit(), 11, 50);
    PatternStore::setRowNote (h.edit(), 30, 50);
    h.commit();
    ASSERT_TRUE (h.seq->importMidiFileToPattern (1, file.write (folder, "shared.mid")));

    for (int row : { 11, 14, 30 })
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (PatternStore::getVelocity (h.edit(), row, 4, 1), 99);
        // The window of step 4 starts at 840, so tick 930 is 90 of 240 ticks in, 37.5 percent.
        // That is cut to 37 before 50 is taken off, giving -13.
        EXPECT_EQ (PatternStore::getOffset (h.edit(), row, 4, 1), -13);
    }
}

TEST_F (MidiFileFixture, UnreadableFilesChangeNothing)
{
    h.hit (0, 3, 88, 5);
    h.commit();
    const int activeBefore = h.seq->getPatternStore().getActiveIndex();

    MidiBytes smpte;
    // The top bit of 0xe7 is set, so this file counts time in frames and has no quarter notes to
    // derive steps from, although its track is well formed.
    smpte.header (0, 1, 0xe7, 0x28);
    smpte.track (events ({ 0x00, 0x90, 36, 100, 0x10, 36, 0, 0x00, 0xff, 0x2f, 0x00 }));

    MidiBytes truncated;
    truncated.header (0, 1, 0, 96);
    // The track announces 100 bytes but ends after 4.
    truncated.add ({ 'M', 'T', 'r', 'k', 0, 0, 0, 100, 0x00, 0x90, 36, 100 });

    MidiBytes notMidi;
    notMidi.add ({ 'R', 'I', 'F', 'F', 1, 2, 3 });

    EXPECT_FALSE (h.seq->importMidiFileToPattern (5, smpte.write (folder, "smpte.mid")));
    EXPECT_FALSE (h.seq->importMidiFileToPattern (5, truncated.write (folder, "truncated.mid")));
    EXPECT_FALSE (h.seq->importMidiFileToPattern (5, notMidi.write (folder, "not.mid")));
    EXPECT_FALSE (h.seq->importMidiFileToPattern (5, folder.getChildFile ("absent.mid")));

    // Pattern 5 was the target of all four imports, so its cell would be gone if the pattern were
    // cleared before the file had been read successfully.
    EXPECT_EQ (PatternStore::getVelocity (h.edit(), 0, 3, 5), 88);
    EXPECT_EQ (h.seq->getPatternStore().getActiveIndex(), activeBefore);
}
