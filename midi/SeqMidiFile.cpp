/*
 * Turns a pattern into a MIDI sequence, writes such a sequence to a file, and reads a MIDI file
 * back into a pattern. Both directions measure time in ticks, with a step lasting a quarter of a
 * quarter note divided by the speed. Rendering collects notes first, trims those that overlap on
 * one pitch, and only then creates on and off events. Import goes the other way and gives each
 * note-on to its nearest step, keeping the distance as an offset.
 */
#include "midi/SeqMidiFile.h"
#include "midi/PatternStore.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    struct RenderedNote
    {
        double start, end;
        int note, velocity;
    };
}

juce::MidiMessageSequence SeqMidiFile::renderPattern (const PatternBankData& bank, const ExportSettings& settings,
                                                      SeqRandomStream& stream)
{
    juce::MidiMessageSequence sequence;
    // Zero, negative, infinite or NaN tempos fall back to 120, which gives a tempo event of 60000
    // / 120 * 1000 = 500000 microseconds per quarter note.
    const double bpm = settings.bpm > 0.0 && std::isfinite (settings.bpm) ? settings.bpm : 120.0;
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (60000.0 / bpm * 1000.0)), 0.0);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    const double speed = settings.speed > 0.0 ? settings.speed : 1.0;
    const double ticksPerStep = ticksPerQuarter / speed * 0.25;
    const auto& data = bank.patterns[juce::jlimit (0, PatternBankData::numPatterns - 1, settings.pattern)];

    // The exported pattern's own length, not whichever pattern the editor shows.
    const int length = juce::jlimit (1, PatternRow::maxSteps, data.numSteps);
    const double end = length * ticksPerStep;

    std::vector<RenderedNote> notes;
    bool fires[PatternData::numRows];
    int rowSteps[PatternData::numRows];

    auto addNote = [&notes, end] (double start, double stop, int note, int velocity)
    {
        // A note before the pattern start keeps its end; one past the pattern end is cut there.
        if (stop <= 0.0 || start >= end)
            return;

        notes.push_back ({ juce::jmax (0.0, start), juce::jmin (end, stop), note, velocity });
    };

    for (int s = 0; s < length; ++s)
    {
        // Starts at 0 for each step and is handed to fires() for all rows, then to shape() for the
        // rows that sound. Keep the two passes apart and in this order.
        int drawCount = 0;

        for (int r = 0; r < PatternData::numRows; ++r)
        {
            const auto& row = data.rows[r];
            // A row with its own length cycles independently of the pattern: with 12 steps,
            // pattern step 13 plays row step 1. A length below 1 means the row follows the
            // pattern.
            const int rowLength = row.numSteps >= 1 ? juce::jmin (row.numSteps, PatternRow::maxSteps) : length;
            rowSteps[r] = s % rowLength;
            fires[r] = SeqStepRules::fires (row.steps[rowSteps[r]], stream, s, drawCount);
        }

        for (int r = 0; r < PatternData::numRows; ++r)
        {
            const int note = bank.rowNotes[r];

            // Silenced rows have already gone through fires() above and drop out only here. Notes
            // above 127 must go as well, because lastOfNote below has just 128 places.
            if (! fires[r] || ((settings.silencedRows >> r) & 1u) != 0 || note > 127)
                continue;

            const auto& cell = data.rows[r].steps[rowSteps[r]];
            // Swing follows the row's own step, exactly as in playback.
            const auto hit = SeqStepRules::shape (cell, rowSteps[r], settings.rowFeel[r], stream, s, drawCount);
            // The timing is a percentage of one step: 25 moves the start 60 ticks later if a step
            // has 240.
            const double start = s * ticksPerStep + hit.timingPercent * 0.01 * ticksPerStep;

            // The sign picks the meaning: 2 gives one note held for 3 steps, while -3 gives 4
            // equally long hits within a single step.
            if (cell.repeats >= 0)
            {
                addNote (start, start + (cell.repeats + 1) * ticksPerStep, note, hit.velocity);
            }
            else
            {
                const int count = 1 - cell.repeats;
                const double noteLength = ticksPerStep / count;

                for (int j = 0; j < count; ++j)
                    addNote (start + j * noteLength, start + (j + 1) * noteLength, note, hit.velocity);
            }
        }
    }

    // A retriggered note is released where it sounds again, as in playback.
    std::stable_sort (notes.begin(), notes.end(), [] (const RenderedNote& a, const RenderedNote& b) { return a.start < b.start; });

    // Index into notes of the latest note on each pitch, or -1 for none so far. This works only
    // because the notes are already sorted by start.
    int lastOfNote[128];
    std::fill (std::begin (lastOfNote), std::end (lastOfNote), -1);

    for (int i = 0; i < (int) notes.size(); ++i)
    {
        auto& previous = lastOfNote[notes[(size_t) i].note];

        // A note from 0 to 480 followed by the same pitch at 240 is cut to end at 240. If both
        // start together, the earlier entry is left with no length and is skipped below.
        if (previous >= 0 && notes[(size_t) previous].end > notes[(size_t) i].start)
            notes[(size_t) previous].end = notes[(size_t) i].start;

        previous = i;
    }

    struct Event { double time; bool on; int note, velocity; };
    std::vector<Event> events;

    for (const auto& n : notes)
    {
        if (n.end <= n.start)
            continue;

        events.push_back ({ n.start, true, n.note, n.velocity });
        events.push_back ({ n.end, false, n.note, 0 });
    }

    // At one tick a note-off comes before a note-on.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b)
    {
        // In the opposite order, the release of a trimmed note would end the note that starts on
        // the same tick.
        return a.time < b.time || (a.time == b.time && ! a.on && b.on);
    });

    for (const auto& e : events)
    {
        if (e.on)
            sequence.addEvent (juce::MidiMessage::noteOn (1, e.note, static_cast<juce::uint8> (e.velocity)), e.time);
        else
            sequence.addEvent (juce::MidiMessage::noteOff (1, e.note), e.time);
    }

    // Marks the end of the pattern, so the sequence keeps its full length even when the last steps
    // are silent.
    sequence.addEvent (juce::MidiMessage::noteOff (1, 0), end);
    sequence.updateMatchedPairs();
    return sequence;
}

bool SeqMidiFile::writeFile (const juce::MidiMessageSequence& sequence, const juce::File& file)
{
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarter);
    midiFile.addTrack (sequence);

    // A new file every time: written beside the target and moved over it, never appended.
    juce::TemporaryFile temporary (file);

    {
        // The inner block closes the stream before the temporary file is moved over the target.
        // The early returns leave the target as it was.
        juce::FileOutputStream output (temporary.getFile(), 16384);

        if (! output.openedOk())
            return false;

        if (! midiFile.writeTo (output, 1))
            return false;

        // Buffered data may fail only when it reaches the disk, so the status is read after the
        // flush.
        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

bool SeqMidiFile::importInto (PatternBankData& bank, int pattern, juce::InputStream& input, double speed)
{
    if (pattern < 0 || pattern >= PatternBankData::numPatterns)
        return false;

    juce::MidiFile midiFile;

    if (! midiFile.readFrom (input, true))
        return false;

    const int ticksPerQuarterNote = midiFile.getTimeFormat();
    // A negative time format means SMPTE timing, which has no ticks per quarter note to derive
    // steps from.
    if (ticksPerQuarterNote <= 0)
        return false;

    juce::MidiMessageSequence merged;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        if (auto* track = midiFile.getTrack (t))
            merged.addSequence (*track, 0.0, 0.0, 1000000.0);

    // The tracks have to be in one time order, because the loop below stops at the first note past
    // the last step.
    merged.sort();
    merged.updateMatchedPairs();

    // Cleared only after the file was read and its timing accepted, so a failed import leaves the
    // pattern untouched.
    PatternStore::clearPattern (bank, pattern);

    const double ticksPerStep = ticksPerQuarterNote / (speed > 0.0 ? speed : 1.0) * 0.25;
    auto& rows = bank.patterns[pattern].rows;

    for (const auto* holder : merged)
    {
        const auto& message = holder->message;

        // JUCE does not count a note-on with velocity 0 as one, so such releases are skipped too.
        if (! message.isNoteOn())
            continue;

        // Step j's window is centred on the step: [(j - 0.5) b, (j + 0.5) b).
        const double time = message.getTimeStamp();
        // With 120 ticks per step, a note at 130 gives floor(1.58) = step 1. Its window starts at
        // 60, so w is 58 and the offset 8, meaning 8 percent of a step late.
        const auto step = static_cast<std::int64_t> (std::floor (time / ticksPerStep + 0.5));

        if (step < 0)
            continue;

        if (step >= PatternRow::maxSteps)
            break;

        const double windowStart = (static_cast<double> (step) - 0.5) * ticksPerStep;
        const int w = static_cast<int> ((time - windowStart) / ticksPerStep * 100.0);
        const auto offset = static_cast<std::int8_t> (juce::jlimit (-50, 50, w - 50));
        const auto velocity = static_cast<std::int8_t> (message.getVelocity());

        // Every row tuned to this note receives it. A later note in the same step replaces the
        // earlier one, and note lengths are not taken over: repeats becomes 0.
        for (int r = 0; r < PatternData::numRows; ++r)
        {
            if (bank.rowNotes[r] != message.getNoteNumber())
                continue;

            auto& cell = rows[r].steps[step];
            cell.velocity = velocity;
            cell.offset = offset;
            cell.repeats = 0;
        }
    }

    return true;
}
