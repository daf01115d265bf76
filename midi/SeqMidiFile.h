#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include "midi/SeqStep.h"
#include "midi/SeqStepRules.h"
#include "midi/SeqRandomStream.h"

// Standard MIDI files of patterns. Export plays one pattern through off-line with the same
// rules as live playback (probability, swing on odd row steps, humanisation, repeats and
// retriggers) into a type-1 file at 960 ticks per quarter note; import merges every track of a
// file and quantises its note-ons onto the 64 steps of a pattern, keeping the distance from
// the step as the cell's offset. [message] for everything; the export stream is the caller's.
class SeqMidiFile final
{
public:
    static constexpr int ticksPerQuarter = 960;

    struct ExportSettings
    {
        int pattern = 0;
        double bpm = 120.0;
        double speed = 1.0;
        std::uint64_t silencedRows = 0;
        SeqStepRules::Feel rowFeel[PatternData::numRows];
    };

    // The pattern as a sequence in ticks: tempo and 4/4 meta events at tick 0, the notes on
    // channel 1, and a note-off of note 0 at the pattern's end that fixes the clip length.
    static juce::MidiMessageSequence renderPattern (const PatternBankData& bank, const ExportSettings& settings,
                                                    SeqRandomStream& stream);

    // Writes the sequence as a type-1 file through a temporary file, replacing any old file.
    static bool writeFile (const juce::MidiMessageSequence& sequence, const juce::File& file);

    // Replaces the pattern's cells from the stream. Returns false, leaving the pattern
    // untouched, when the stream is not a readable MIDI file or uses SMPTE time.
    static bool importInto (PatternBankData& bank, int pattern, juce::InputStream& input, double speed);
};
