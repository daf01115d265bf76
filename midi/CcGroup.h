#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// The groups of MIDI-learnable controls. The numbers equal the learnable values of a widget's
// ControlType, and each group's name is the type of its child in a "MidiCcMap" tree.
// Everything here is constant after static initialisation and safe to read from any thread.
enum class CcGroup : int
{
    Pad = 1,
    Layer = 2,
    Bus = 3,
    MasterMixSlot = 4,
    Bus1MixSlot = 5,
    Bus2MixSlot = 6,
    Bus3MixSlot = 7,
    Bus4MixSlot = 8,
    Send1 = 9,
    Send2 = 10,
    Unique = 11,
    Special = 16
};

namespace CcGroups
{
    // Twelve groups, in the order the learn table, dispatch and announcements walk them.
    constexpr int numGroups = 12;

    // Slot 0..11 of a group number (1..11, 16); -1 for any other number.
    int slotOfGroup (int groupNumber) noexcept;

    // Group number of slot 0..11; -1 for any other slot.
    int groupOfSlot (int slot) noexcept;

    // True for 1..11 and 16.
    inline bool isGroup (int groupNumber) noexcept { return slotOfGroup (groupNumber) >= 0; }

    // The group's name ("Pad", "Layer", ... "Special"); an invalid identifier for a non-group.
    const juce::Identifier& nameOfGroup (int groupNumber);

    // The group number whose name equals the type; -1 when none does.
    int groupOfName (const juce::Identifier& name);

    // The fixed keys of a group's learn table, in table order; empty for a non-group.
    const juce::Array<juce::Identifier>& keysOfGroup (int groupNumber);
}
