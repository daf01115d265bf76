/*
 * Builds one entry for each learnable key and finds, sets and clears the controller numbers stored
 * in them. The constructor takes groups and keys from CcGroups, and from then on only the values
 * inside the entries change. rebuildFrom clears all numbers and then refills them from a map tree,
 * using findEntry and setCc.
 */
#include "CcLearnTable.h"

CcLearnTable::CcLearnTable()
{
    for (int slot = 0; slot < CcGroups::numGroups; ++slot)
    {
        const auto& keys = CcGroups::keysOfGroup (CcGroups::groupOfSlot (slot));
        groups[slot].reserve ((size_t) keys.size());

        // Entries hold atomics and cannot be moved, so each is allocated on its own; its address
        // then stays the same for the life of the table.
        for (const auto& key : keys)
            groups[slot].push_back (std::make_unique<CcLearnEntry> (key));
    }
}

int CcLearnTable::getNumEntries (int groupNumber) const noexcept
{
    auto slot = CcGroups::slotOfGroup (groupNumber);
    return slot >= 0 ? (int) groups[slot].size() : 0;
}

CcLearnEntry* CcLearnTable::getEntry (int groupNumber, int index) const noexcept
{
    auto slot = CcGroups::slotOfGroup (groupNumber);

    if (slot < 0 || index < 0 || index >= (int) groups[slot].size())
        return nullptr;

    return groups[slot][(size_t) index].get();
}

int CcLearnTable::findEntry (const juce::Identifier& key, int groupNumber) const noexcept
{
    auto slot = CcGroups::slotOfGroup (groupNumber);

    if (slot < 0)
        return -1;

    for (size_t i = 0; i < groups[slot].size(); ++i)
        if (groups[slot][i]->key == key)
            return (int) i;

    return -1;
}

// Resets only the assignments; the targets, raw value and changed flag of an entry keep what they
// hold.
void CcLearnTable::clearAllCcs() noexcept
{
    for (auto& group : groups)
        for (auto& entry : group)
            entry->cc.store (-1);
}

// An unknown group or index is ignored. The number itself is not checked here, so callers pass -1
// or 0 to 127.
void CcLearnTable::setCc (int groupNumber, int index, int cc) noexcept
{
    if (auto* entry = getEntry (groupNumber, index))
        entry->cc.store (cc);
}

void CcLearnTable::rebuildFrom (const juce::ValueTree& ccMap)
{
    clearAllCcs();

    for (const auto& groupChild : ccMap)
    {
        auto groupNumber = CcGroups::groupOfName (groupChild.getType());

        if (groupNumber < 0)
            continue;

        for (const auto& keyChild : groupChild)
        {
            const auto& ccValue = keyChild.getProperty ("CC");

            // Values read from XML arrive as strings, so text is accepted beside numbers; other
            // kinds such as bool are skipped.
            if (! (ccValue.isInt() || ccValue.isInt64() || ccValue.isDouble() || ccValue.isString() || ccValue.isVoid()))
                continue;

            // A missing "CC" reads as 0, as the map files have always been read.
            auto cc = ccValue.isVoid() ? 0 : (int) ccValue;

            // Text must be all digits after trimming: "64" is taken, while "-5", "7.5" and "12a"
            // are skipped.
            if (ccValue.isString() && ! ccValue.toString().trim().containsOnly ("0123456789"))
                continue;

            if (cc < 0 || cc > 127)
                continue;

            auto index = findEntry (keyChild.getType(), groupNumber);

            // If a key occurs twice in a group, the later child overwrites the earlier one.
            if (index >= 0)
                setCc (groupNumber, index, cc);
        }
    }
}
