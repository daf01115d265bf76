#pragma once

#include "MidiNotePad.h"

// Turns the keyboard state's note-ons and note-offs into pad triggers: matches pads by note and
// channel, stores velocity and flash, draws humanisation, arms the layers chosen by the pad's
// layer mode and velocity range, chokes cut groups and fires linked pads.
// Threads: handleNoteOn / handleNoteOff and the static helpers [audio]; nothing allocates
// (layer sets are BigIntegers with inline room for 128 bits, generators live on the stack).
class PadNoteHandler final
{
public:
    static constexpr int flashPolls = 6;

    void handleNoteOn (MidiPadSet& pads, int midiChannel, int midiNote, float velocity) noexcept;
    void handleNoteOff (MidiPadSet& pads, int midiChannel, int midiNote, float velocity) noexcept;

    // Seeds the source from which every note-on's generators are seeded (tests make it repeatable).
    void setSeed (juce::int64 seed) noexcept { seedSource.setSeed (seed); }

    static bool padAnswers (const MidiNotePad& pad, int midiChannel, int midiNote) noexcept;

    // The layers whose velocity range holds the velocity, compared on the 0..127 MIDI scale.
    static juce::BigInteger getLayersForVelocity (const MidiNotePad& pad, float velocity) noexcept;

    // Chooses the layers to arm by layer mode and (with "VelPlusMode") velocity, then arms them.
    static void triggerPadLayers (MidiNotePad& pad, float velocity, juce::Random& generator, int layerCount) noexcept;

    // With "HumanizeIsOn": five unit factors (bipolar velocity, pitch, pan; 0..1 time, start).
    static void applyPadHumanize (MidiNotePad& pad, juce::Random& generator) noexcept;

private:
    juce::Random seedSource;
};
