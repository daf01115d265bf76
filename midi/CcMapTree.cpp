/*
 * Reads and edits the tree form of the controller map, in which each group child holds one child
 * per assigned key with the number in its "CC" property. It also converts that tree to and from
 * XML files. The functions keep no state and work on the tree they are given; none of them touches
 * the learn table.
 */
#include "CcMapTree.h"

#include "files/KitFileReader.h"
#include "files/KitFileWriter.h"

const juce::Identifier CcMapTree::mapType ("MidiCcMap");
const juce::Identifier CcMapTree::mapNameId ("MapName");
const juce::Identifier CcMapTree::ccModeId ("CcMode");
const juce::Identifier CcMapTree::ccId ("CC");
const juce::String CcMapTree::customName ("Custom*");
const juce::String CcMapTree::fileExtension (".midiCcMap");

void CcMapTree::ensureGroupChildren (juce::ValueTree& ccMap)
{
    for (int slot = 0; slot < CcGroups::numGroups; ++slot)
    {
        const auto& name = CcGroups::nameOfGroup (CcGroups::groupOfSlot (slot));

        // Only missing groups are appended, at the end, so existing ones keep their assignments
        // and their place.
        if (! ccMap.getChildWithName (name).isValid())
            ccMap.appendChild (juce::ValueTree (name), nullptr);
    }
}

int CcMapTree::getCc (const juce::ValueTree& ccMap, const juce::Identifier& key, int groupNumber)
{
    if (! CcGroups::isGroup (groupNumber))
        return -1;

    auto groupChild = ccMap.getChildWithName (CcGroups::nameOfGroup (groupNumber));
    // A missing group gives an invalid tree, whose own lookup is invalid again, so one check below
    // covers both cases.
    auto keyChild = groupChild.getChildWithName (key);

    if (! keyChild.isValid())
        return -1;

    const auto& value = keyChild.getProperty (ccId);
    // A key child without the property counts as CC 0, the same reading as in
    // CcLearnTable::rebuildFrom.
    auto cc = value.isVoid() ? 0 : (int) value;
    return juce::isPositiveAndBelow (cc, 128) ? cc : -1;
}

void CcMapTree::writeAssignment (juce::ValueTree& ccMap, const juce::Identifier& groupName,
                                 const juce::Identifier& key, int cc, juce::UndoManager* undo)
{
    auto groupChild = ccMap.getChildWithName (groupName);

    if (! groupChild.isValid())
    {
        groupChild = juce::ValueTree (groupName);
        ccMap.appendChild (groupChild, undo);
    }

    bool matched = false;

    for (int i = groupChild.getNumChildren(); --i >= 0;)
    {
        auto child = groupChild.getChild (i);

        if (child.getType() != key)
            continue;

        // A negative number means removal. Returning at once matters because the indices have
        // shifted after removeChild.
        if (cc < 0)
        {
            groupChild.removeChild (i, undo);
            return;
        }

        child.setProperty (ccId, cc, undo);
        matched = true;
    }

    // Reached with no match, a negative number creates nothing: removing an absent assignment
    // leaves the key list as it was.
    if (! matched && juce::isPositiveAndBelow (cc, 128))
    {
        juce::ValueTree child (key);
        // Set before the child is attached and without the undo manager, so the append is the only
        // undoable step and listeners see the child with its number already in place.
        child.setProperty (ccId, cc, nullptr);
        groupChild.appendChild (child, undo);
    }
}

bool CcMapTree::removeAssignment (juce::ValueTree& ccMap, const juce::Identifier& key, int groupNumber)
{
    if (! CcGroups::isGroup (groupNumber))
        return false;

    auto groupChild = ccMap.getChildWithName (CcGroups::nameOfGroup (groupNumber));
    auto keyChild = groupChild.getChildWithName (key);

    if (! keyChild.isValid())
        return false;

    groupChild.removeChild (keyChild, nullptr);
    return true;
}

void CcMapTree::clearAssignments (juce::ValueTree& ccMap)
{
    // The loop variable is a handle to the shared node, so the copy still empties the real group.
    // The group children themselves stay in the map.
    for (auto groupChild : ccMap)
        groupChild.removeAllChildren (nullptr);
}

juce::ValueTree CcMapTree::readFile (const juce::File& file)
{
    auto xml = KitFileReader::parseXmlIfTagMatches (file, mapType.toString());
    // The caller gets an invalid tree when the reader returns no XML, and can tell failure by
    // isValid().
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

bool CcMapTree::writeFile (const juce::ValueTree& ccMap, const juce::File& file)
{
    auto xml = ccMap.createXml();

    if (xml == nullptr)
        return false;

    // The name goes into the XML only, and the tree passed in stays unchanged. A file called
    // "Live.midiCcMap" is stored with the map name "Live".
    xml->setAttribute (mapNameId, file.getFileNameWithoutExtension());
    return KitFileWriter::writeXml (*xml, file);
}
