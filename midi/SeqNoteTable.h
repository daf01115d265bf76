#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cstdint>

// The sequencer's fixed table of scheduled MIDI events: 64 entries, a note-on and its
// note-off taking one entry each. Times are sample offsets from the start of the current
// block. Audio thread only; nothing here allocates.
class SeqNoteTable final
{
public:
    static constexpr int numEntries = 64;

    struct Event
    {
        std::int32_t time = -1;        // -1 marks a free entry
        std::uint8_t note = 255;
        std::uint8_t velocity = 255;   // 0 = note-off
        std::uint8_t channel = 255;
        bool waitingForNoteOn = false; // a note-off whose note-on has not been sent yet
        Event* link = nullptr;         // a note-on's note-off

        bool isFree() const noexcept      { return time < 0; }
        bool isNoteOff() const noexcept   { return ! isFree() && velocity == 0; }
        bool isNoteOn() const noexcept    { return ! isFree() && velocity > 0; }
        void free() noexcept              { *this = Event(); }
    };

    // Schedules a note-on at t and its note-off at t + length. A note-off of the same note
    // still pending after t moves to one sample before t, so a retriggered note is released
    // first. Returns false when the table has no room for both events.
    bool addNote (int t, int note, int velocity, int channel, int length) noexcept;

    // Drops every note-on not yet sent together with its note-off.
    void removePendingNoteOns() noexcept;

    // Makes every remaining event due at sample 0.
    void makeAllDueNow() noexcept;

    // Sends due events into the buffer: note-offs with time < numSamples first, then note-ons
    // with time < numSamples - 1 (one due at the last sample waits for the next block).
    void drain (juce::MidiBuffer& out, int numSamples) noexcept;

    // Sends every remaining note-off at sample 0 and empties the table (the transport stopped;
    // pending note-ons must have been removed first).
    void flushNoteOffs (juce::MidiBuffer& out) noexcept;

    // Moves every remaining event one block on.
    void advance (int numSamples) noexcept;

    void clear() noexcept;

    int getPendingNoteOns() const noexcept  { return pendingNoteOns; }
    int getPendingNoteOffs() const noexcept { return pendingNoteOffs; }
    const Event& operator[] (int i) const noexcept { return entries[i]; }

private:
    Event entries[numEntries];
    int pendingNoteOns = 0;
    int pendingNoteOffs = 0;
};
