#pragma once

#include "CcGroup.h"

// Functions over a "MidiCcMap" tree and its ".midiCcMap" files. The tree: property "MapName",
// property "CcMode" (0 absolute, 1 relative), one child per CcGroup named like the group, and
// inside each one child per assigned control, typed by the control's key, with its "CC".
// All functions run on the message thread; none keeps state.
struct CcMapTree
{
    static const juce::Identifier mapType;       // "MidiCcMap"
    static const juce::Identifier mapNameId;     // "MapName"
    static const juce::Identifier ccModeId;      // "CcMode"
    static const juce::Identifier ccId;          // "CC"
    static const juce::String customName;        // "Custom*": unsaved changes or a failed load
    static const juce::String fileExtension;     // ".midiCcMap"

    // Appends the group children that are missing, in group order.
    static void ensureGroupChildren (juce::ValueTree& ccMap);

    // The "CC" of the key's child in the group's child; -1 when the group number names no group,
    // either child is missing or the value is no controller number.
    static int getCc (const juce::ValueTree& ccMap, const juce::Identifier& key, int groupNumber);

    // Sets (cc 0..127) or removes (cc < 0) the key's assignment in the named group, creating the
    // group child when it is missing. A control has at most one CC; one CC may drive many controls.
    static void writeAssignment (juce::ValueTree& ccMap, const juce::Identifier& groupName,
                                 const juce::Identifier& key, int cc, juce::UndoManager* undo = nullptr);

    // Removes the key's child from the group's child; false when there was nothing to remove.
    static bool removeAssignment (juce::ValueTree& ccMap, const juce::Identifier& key, int groupNumber);

    // Every group child loses its children; the group children stay.
    static void clearAssignments (juce::ValueTree& ccMap);

    // The map of a ".midiCcMap" file, or an invalid tree when the file is missing, no regular file,
    // absurdly large, no XML or its root is not "MidiCcMap" (read through KitFileReader).
    static juce::ValueTree readFile (const juce::File& file);

    // Writes the map as XML with "MapName" set to the file's base name, through
    // KitFileWriter (temporary file, length check, then moved into place).
    static bool writeFile (const juce::ValueTree& ccMap, const juce::File& file);
};
