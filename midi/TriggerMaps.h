#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

// Functions over the "TriggerMaps" tree and its ".triggermap" files. The tree holds
// "ActiveTriggerMap" (0, 1 or 2), "MidiNoteToLearn" (a pending note-learn request, -1 idle) and
// three "TriggerMap" children: 0 "Chromatic" (pad i on note 36 + i), 1 "GeneralMIDI" (35 + i),
// 2 the custom map. A "TriggerMap" has "MapName" and "Pad" children with "ID" (pad 0..63) and
// "MidiNote" (0..127), looked up by "ID". All functions run on the message thread.
struct TriggerMaps
{
    static const juce::Identifier mapsType;        // "TriggerMaps"
    static const juce::Identifier mapType;         // "TriggerMap"
    static const juce::Identifier padType;         // "Pad"
    static const juce::Identifier activeMapId;     // "ActiveTriggerMap"
    static const juce::Identifier noteToLearnId;   // "MidiNoteToLearn"
    static const juce::Identifier mapNameId;       // "MapName"
    static const juce::Identifier padIdId;         // "ID"
    static const juce::Identifier midiNoteId;      // "MidiNote"
    static const juce::String chromaticName;       // "Chromatic"
    static const juce::String generalMidiName;     // "GeneralMIDI"
    static const juce::String customName;          // "Custom*": learnt and not yet saved
    static const juce::String fileExtension;       // ".triggermap"

    static constexpr int numPads = 64;
    static constexpr int customMapIndex = 2;

    // A "TriggerMap" with pads 0..63 on notes firstNote + i.
    static juce::ValueTree createBuiltInMap (const juce::String& name, int firstNote);

    // "TriggerMaps" with the two built-in maps, an empty custom map and "ActiveTriggerMap" 0.
    static juce::ValueTree createTree();

    // True when the map has exactly 64 children, each with an integer "ID" 0..63 and an
    // integer "MidiNote" 0..127 (children's tags are not looked at).
    static bool isValidMap (const juce::ValueTree& map);

    // The note the map gives the pad, or -1 when the map has no child for it or its note is not
    // a MIDI note.
    static int getNoteForPad (const juce::ValueTree& map, int padIndex);

    // The map child for the pad, created with that "ID" when missing.
    static juce::ValueTree getOrCreatePadChild (juce::ValueTree& map, int padIndex);

    // The map of a ".triggermap" file, or an invalid tree when the file is missing, no regular
    // file, absurdly large, no XML or fails isValidMap (read through KitFileReader).
    static juce::ValueTree readFile (const juce::File& file);

    // Writes the map as XML with "MapName" set to the file's base name, through
    // KitFileWriter (temporary file, length check, then moved into place).
    static bool writeFile (const juce::ValueTree& map, const juce::File& file);

    // A name that a kit, a state or a preference brings is a plain file name: this gives the
    // file of that name inside the folder, or File() when the name is empty, contains a path
    // separator or "..", or is absolute.
    static juce::File resolvePlainName (const juce::File& folder, const juce::String& name);
};
