#pragma once

#include "CcGroup.h"
#include <atomic>
#include <memory>
#include <vector>

// One MIDI-learnable control: its key, the controller number assigned to it and the hand-over
// fields through which the audio thread tells the message thread what a CC changed.
struct CcLearnEntry
{
    explicit CcLearnEntry (const juce::Identifier& controlKey) : key (controlKey) {}

    const juce::Identifier key;
    std::atomic<int> cc { -1 };          // 0..127, -1 none; written under the MIDI manager's CC lock
    std::atomic<int> padTarget { -1 };   // pad whose parameter a CC changed, still to be announced
    std::atomic<int> layerTarget { -1 }; // layer of that pad, for layer parameters
    std::atomic<int> busTarget { -1 };   // bus whose parameter a CC changed
    std::atomic<int> rawValue { -1 };    // last CC value for marker and action entries
    std::atomic<bool> changed { false }; // a CC changed this entry; cleared by the message thread

    JUCE_DECLARE_NON_COPYABLE (CcLearnEntry)
};

// The learn table: every learnable control once, grouped by CcGroup in a fixed order, with the CC
// number assigned to it. Its structure is built once in the constructor and never changes, so both
// threads may walk it without a lock; only the cc numbers are guarded (by the owner's CC lock).
// Threads: lookups [any]; clearAllCcs / setCc [audio or message, under the owner's CC lock];
// rebuildFrom [message, under the owner's CC lock].
class CcLearnTable final
{
public:
    CcLearnTable();

    int getNumEntries (int groupNumber) const noexcept;
    CcLearnEntry* getEntry (int groupNumber, int index) const noexcept;

    // Position of the first entry of the group with that key; -1 when none or not a group.
    int findEntry (const juce::Identifier& key, int groupNumber) const noexcept;

    void clearAllCcs() noexcept;
    void setCc (int groupNumber, int index, int cc) noexcept;

    // Every cc to -1, then the assignments of a "MidiCcMap" tree: for each group child whose type
    // names a group, each key child with a "CC" of 0..127 gives that CC to the group's entry
    // of the same key. Out-of-range or non-numeric CCs and unknown keys are left out.
    void rebuildFrom (const juce::ValueTree& ccMap);

private:
    std::vector<std::unique_ptr<CcLearnEntry>> groups[CcGroups::numGroups];

    JUCE_DECLARE_NON_COPYABLE (CcLearnTable)
};
