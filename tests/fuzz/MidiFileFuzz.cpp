// MIDI files imported into a pattern.
#include "FuzzSupport.h"
#include "midi/SeqMidiFile.h"

// Seeds: a two-track file with tempo, notes on several channels and running note-offs.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    if (fuzz::seedFolder() == juce::File())
        return 0;
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (480);
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    tempo.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0);
    for (int i = 0; i < 32; ++i)
    {
        // Notes start every 120 ticks, a sixteenth at 480 per quarter, up to 4 ticks late. For i =
        // 7: channel 2, note 43, velocity 47, on at 847 and off at 900.
        notes.addEvent (juce::MidiMessage::noteOn (1 + i % 3, 36 + i % 12, (juce::uint8) (40 + i)), i * 120.0 + (i % 5));
        notes.addEvent (juce::MidiMessage::noteOff (1 + i % 3, 36 + i % 12), i * 120.0 + 60);
    }
    midiFile.addTrack (tempo);
    midiFile.addTrack (notes);
    juce::MemoryOutputStream out;
    midiFile.writeTo (out, 1);
    fuzz::writeSeed ("two-tracks", -1, out.getMemoryBlock());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzz::initialise();
    // Kept across inputs, so each import meets the pattern that earlier ones left.
    static auto* bank = new PatternBankData();
    for (double speed : { 1.0, 0.5, 2.0 })
    {
        // Reads the fuzzer's bytes without copying them; a new stream per speed starts again at
        // the first byte.
        juce::MemoryInputStream input (data, size, false);
        SeqMidiFile::importInto (*bank, 3, input, speed);
    }
    return 0;
}
