/*
 * Builds, checks, searches and stores the trees that give each pad a MIDI note. Numbers go through
 * one tolerant reader, so a tree built here with ints and one parsed from XML with text attributes
 * behave alike. Pads are matched by their ID property, not by child position. Reading a file ends
 * in the validity check, while writing does not run it, and the lookups also cope with incomplete
 * maps.
 */
#include "TriggerMaps.h"

#include <array>
#include <utility>

#include "files/KitFileReader.h"
#include "files/KitFileWriter.h"

// These names double as the XML tags and attributes of map files, so changing one stops existing
// files from being read.
const juce::Identifier TriggerMaps::mapsType ("TriggerMaps");
const juce::Identifier TriggerMaps::mapType ("TriggerMap");
const juce::Identifier TriggerMaps::padType ("Pad");
const juce::Identifier TriggerMaps::activeMapId ("ActiveTriggerMap");
const juce::Identifier TriggerMaps::noteToLearnId ("MidiNoteToLearn");
const juce::Identifier TriggerMaps::mapNameId ("MapName");
const juce::Identifier TriggerMaps::padIdId ("ID");
const juce::Identifier TriggerMaps::midiNoteId ("MidiNote");
const juce::String TriggerMaps::chromaticName ("Chromatic");
const juce::String TriggerMaps::generalMidiName ("GeneralMIDI");
const juce::String TriggerMaps::customName ("Custom*");
const juce::String TriggerMaps::fileExtension (".triggermap");

namespace
{
    // An integer property as int, or nothing when it is missing or no whole number. Map files
    // deliver their attributes as text, trees from states as ints.
    bool readWholeNumber (const juce::var& value, int& result)
    {
        if (value.isInt() || value.isInt64() || value.isBool())
        {
            auto v = (juce::int64) value;
            // Checked before narrowing: 4294967296 would otherwise wrap to 0 and pass as a pad ID
            // or note.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                return false;
            result = (int) v;
            return true;
        }

        if (value.isDouble())
        {
            // 36.0 is accepted and 36.5 refused. NaN fails the first test because it never equals
            // itself, and infinity fails the size limit.
            auto d = (double) value;
            if (d != std::floor (d) || std::abs (d) > 1.0e6)
                return false;
            result = (int) d;
            return true;
        }

        if (value.isString())
        {
            auto text = value.toString().trim();
            auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

            // Six digits at most keep getIntValue far from overflow. A lone "-" leaves no digits
            // and is refused, as is "36.0".
            if (digits.isEmpty() || digits.length() > 6 || ! digits.containsOnly ("0123456789"))
                return false;

            result = text.getIntValue();
            return true;
        }

        return false;
    }
}

juce::ValueTree TriggerMaps::createBuiltInMap (const juce::String& name, int firstNote)
{
    juce::ValueTree map (mapType);
    map.setProperty (mapNameId, name, nullptr);

    for (int i = 0; i < numPads; ++i)
    {
        juce::ValueTree pad (padType);
        pad.setProperty (padIdId, i, nullptr);
        pad.setProperty (midiNoteId, firstNote + i, nullptr);
        map.appendChild (pad, nullptr);
    }

    return map;
}

juce::ValueTree TriggerMaps::createTree()
{
    juce::ValueTree maps (mapsType);
    maps.setProperty (activeMapId, 0, nullptr);
    // Child order matters, since the active map number is an index into these children. The
    // highest notes are 36 + 63 = 99 and 35 + 63 = 98, both within the MIDI range.
    maps.appendChild (createBuiltInMap (chromaticName, 36), nullptr);
    maps.appendChild (createBuiltInMap (generalMidiName, 35), nullptr);

    // Without pads this map fails isValidMap, and getNoteForPad answers -1 for every pad until
    // children are added.
    juce::ValueTree custom (mapType);
    custom.setProperty (mapNameId, juce::String(), nullptr);
    maps.appendChild (custom, nullptr);
    return maps;
}

bool TriggerMaps::isValidMap (const juce::ValueTree& map)
{
    if (! map.isValid() || map.getNumChildren() != numPads)
        return false;

    // Every pad once: a repeated ID would leave another pad without a note.
    std::array<bool, (size_t) numPads> seen {};

    for (const auto& child : map)
    {
        int id = -1, note = -1;

        // The range test must come before the exchange, which uses the ID as an array index. With
        // 64 children and no repeats, every ID from 0 to 63 is present.
        if (! readWholeNumber (child.getProperty (padIdId), id) || ! juce::isPositiveAndBelow (id, numPads)
             || std::exchange (seen[(size_t) id], true))
            return false;

        if (! readWholeNumber (child.getProperty (midiNoteId), note) || ! juce::isPositiveAndBelow (note, 128))
            return false;
    }

    return true;
}

// The first child with the ID decides. A note stored as "200" or "abc" gives -1.
int TriggerMaps::getNoteForPad (const juce::ValueTree& map, int padIndex)
{
    for (const auto& child : map)
    {
        int id = -1;

        if (readWholeNumber (child.getProperty (padIdId), id) && id == padIndex)
        {
            const auto& noteValue = child.getProperty (midiNoteId);
            int note = 0; // a missing note has always been read as 0

            if (! noteValue.isVoid() && ! readWholeNumber (noteValue, note))
                return -1;

            return juce::isPositiveAndBelow (note, 128) ? note : -1;
        }
    }

    return -1;
}

// The returned tree shares its data with the map, so setting a property on it edits the map. A new
// child has no note yet and reads as note 0 until one is set.
juce::ValueTree TriggerMaps::getOrCreatePadChild (juce::ValueTree& map, int padIndex)
{
    for (auto child : map)
    {
        int id = -1;

        if (readWholeNumber (child.getProperty (padIdId), id) && id == padIndex)
            return child;
    }

    juce::ValueTree pad (padType);
    pad.setProperty (padIdId, padIndex, nullptr);
    map.appendChild (pad, nullptr);
    return pad;
}

juce::ValueTree TriggerMaps::readFile (const juce::File& file)
{
    auto xml = KitFileReader::parseXml (file);

    if (xml == nullptr)
        return {};

    auto map = juce::ValueTree::fromXml (*xml);
    return isValidMap (map) ? map : juce::ValueTree();
}

bool TriggerMaps::writeFile (const juce::ValueTree& map, const juce::File& file)
{
    auto xml = map.createXml();

    if (xml == nullptr)
        return false;

    // Only the XML copy is renamed; the caller's tree keeps its name. Saving to "Live.triggermap"
    // stores "Live".
    xml->setAttribute (mapNameId, file.getFileNameWithoutExtension());
    return KitFileWriter::writeXml (*xml, file);
}

juce::File TriggerMaps::resolvePlainName (const juce::File& folder, const juce::String& name)
{
    // Both slash styles and the colon are refused on every platform. An absolute path must not
    // reach getChildFile, which would return that path instead of a child of the folder.
    if (name.isEmpty() || name.containsAnyOf ("/\\:") || name.contains ("..")
        || juce::File::isAbsolutePath (name) || name.startsWithChar ('~'))
        return {};

    return folder.getChildFile (name);
}
