/*
 * Lets MIDI controllers move parameters, markers and switches, and keeps the user's controller
 * assignments both in a value tree and in a lookup table. An incoming CC is either taken as the
 * answer to an armed learn or applied to each table entry that carries its number. That path only
 * sets parameter values and atomics; publishPending later turns the raised flags into tree writes,
 * property changes and parameter announcements. In the other direction, clearing or removing
 * assignments in the tree raises requests that handlePendingRequests carries out on the table.
 * Flags are raised last and taken first, so the data behind them is in place when they are seen.
 */
#include "CcControl.h"
#include "core/HostEditGate.h"

// These two entries of the Layer group stand for no parameter: their raw CC value is passed on
// through the app state instead.
const juce::Identifier CcControl::startMarkerKey ("SampleStartMarker");
const juce::Identifier CcControl::endMarkerKey ("SampleEndMarker");

namespace
{
    const juce::Identifier selectPadKey ("MidiNoteSelectPad");
    const juce::Identifier playOnClickKey ("PlayPadOnClick");
    const juce::Identifier startSliderValueId ("startSliderMidiValue");
    const juce::Identifier endSliderValueId ("endSliderMidiValue");

    // Plain int forms of the groups, usable as case labels next to the numbers 4 to 11 in
    // findParameter.
    constexpr int padGroup = (int) CcGroup::Pad;
    constexpr int layerGroup = (int) CcGroup::Layer;
    constexpr int busGroup = (int) CcGroup::Bus;
    constexpr int specialGroup = (int) CcGroup::Special;

    // A switch CC: relative mode turns on with 1 or 65 and off with anything else; absolute mode
    // turns on from 65 up.
    bool switchState (int value, int mode) noexcept
    {
        return mode == 1 ? (value & ~64) == 1 : value >= 65;
    }
}

CcControl::CcControl (CcTargetResolver& t, std::atomic<bool>& selectFlag, std::atomic<bool>& playFlag, AlertFunction alert)
    : targets (t), selectPadByNote (selectFlag), playPadOnClick (playFlag), showAlert (std::move (alert))
{
    // Listening at the root also brings changes in the nodes below it, which valueTreeChildRemoved
    // depends on.
    ccMapTree.addListener (this);
}

CcControl::~CcControl()
{
    ccMapTree.removeListener (this);
}

//==============================================================================
void CcControl::startCcLearn (const juce::String& key, int group)
{
    // A key the table does not know in a valid group leaves things as they were, including a learn
    // that is already armed.
    auto index = findLearnEntry (key, group);

    if (CcGroups::isGroup (group) && index < 0)
        return;

    // Group and index go in before the armed flag, because handleController reads them as soon as
    // it has taken that flag.
    learnGroup.store (group);
    learnIndex.store (index);
    ccLearnArmed.store (true);
}

void CcControl::removeCcAssignment (const juce::String& key, int group)
{
    // A juce::Identifier must not be built from an empty string, so empty keys stop here; the two
    // lookups below do the same and answer -1.
    if (key.isNotEmpty())
        CcMapTree::removeAssignment (ccMapTree, juce::Identifier (key), group);
}

int CcControl::getCcForParameter (const juce::String& key, int group) const
{
    return key.isEmpty() ? -1 : CcMapTree::getCc (ccMapTree, juce::Identifier (key), group);
}

int CcControl::findLearnEntry (const juce::String& key, int group) const
{
    return key.isEmpty() ? -1 : learnTable.findEntry (juce::Identifier (key), group);
}

void CcControl::clearCcMap()
{
    // The tree is emptied right here, while the table keeps its numbers until the next
    // handlePendingRequests.
    resetCcRequested.store (true);
    clearCcMapTree();
}

void CcControl::clearCcMapTree()
{
    // Removing children calls valueTreeChildRemoved synchronously. The flag mutes it, so that
    // emptying the map does not raise a removal request for single entries.
    clearingCcMap = true;
    CcMapTree::clearAssignments (ccMapTree);
    ccMapTree.setProperty (CcMapTree::mapNameId, CcMapTree::customName, nullptr);
    clearingCcMap = false;
}

bool CcControl::setCcMapTree (const juce::ValueTree& map, bool rebuildLookup)
{
    // An invalid or childless map is refused before anything is cleared, so the current
    // assignments survive.
    if (! map.isValid() || map.getNumChildren() == 0)
        return false;

    clearCcMapTree();
    ccMapTree.copyPropertiesAndChildrenFrom (map, nullptr);
    ccMode.store ((int) ccMapTree.getProperty (CcMapTree::ccModeId, 0));

    if (rebuildLookup)
    {
        // Without rebuildLookup the table still holds its earlier assignments after this call, and
        // incoming CCs go on following those.
        const juce::ScopedLock sl (ccLock);
        learnTable.rebuildFrom (ccMapTree);
    }

    return true;
}

bool CcControl::loadCcMapFile (const juce::File& file, bool rebuildLookup)
{
    bool taken = false;
    auto map = CcMapTree::readFile (file);

    if (map.isValid())
    {
        taken = setCcMapTree (map, rebuildLookup);
    }
    else
    {
        // Only a file that exists but cannot be read as a map is reported; a missing one passes
        // quietly. In both cases the present assignments stay and the map is merely renamed to the
        // custom name.
        if (file.existsAsFile() && showAlert)
            showAlert ("Invalid CC map file!");

        ccMapTree.setProperty (CcMapTree::mapNameId, CcMapTree::customName, nullptr);
    }

    CcMapTree::ensureGroupChildren (ccMapTree);
    return taken;
}

bool CcControl::saveCcMapToFile (const juce::File& file)
{
    if (file == juce::File() || ! CcMapTree::writeFile (ccMapTree, file))
    {
        if (showAlert)
            showAlert ("Saving CC map failed!");

        return false;
    }

    // The map takes the file's name only after a successful write, so a failed save leaves the
    // name alone.
    ccMapTree.setProperty (CcMapTree::mapNameId, file.getFileNameWithoutExtension(), nullptr);
    return true;
}

//==============================================================================
void CcControl::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Setting the map name below calls this listener again, but with another property, so it ends
    // at this test.
    if (tree == ccMapTree && property == CcMapTree::ccModeId)
    {
        // Compared by value: a map file brings its mode as text, and the same mode read back
        // from a file is no change of the map.
        const int newMode = (int) ccMapTree.getProperty (CcMapTree::ccModeId, 0);

        if (ccMode.exchange (newMode) != newMode)
            ccMapTree.setProperty (CcMapTree::mapNameId, CcMapTree::customName, nullptr);
    }
}

void CcControl::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // Only a grandchild of the root is an assignment; the removal of a whole group node has the
    // root as its parent and is ignored.
    if (clearingCcMap || parent.getParent() != ccMapTree)
        return;

    auto group = CcGroups::groupOfName (parent.getType());
    auto index = learnTable.findEntry (child.getType(), group);

    if (index < 0)
        return;

    // A removal travels in the same group and index fields as a learn, with -1 as its CC, and its
    // flag is raised last.
    learnGroup.store (group);
    learnIndex.store (index);
    learnedCc.store (-1);
    removeCcRequested.store (true);
}

//==============================================================================
bool CcControl::publishPending (juce::ValueTree& appState, juce::ValueTree& prefTree,
                                juce::ValueTree::Listener* prefListenerToSkip)
{
    bool handedOver = false;

    // The flag is cleared before the result is read, so a result that arrives during the work
    // raises it again for the next call.
    if (learnResultPending.exchange (false))
    {
        storeLearnedCc();
        handedOver = true;
    }

    // dispatchCc marks the entries first and their group afterwards. Taking the group flag before
    // scanning means that a CC landing in mid-scan is found now or on the next call.
    for (int slot = 0; slot < CcGroups::numGroups; ++slot)
        if (groupChanged[slot].exchange (false))
        {
            applyCcValues (CcGroups::groupOfSlot (slot), appState, prefTree, prefListenerToSkip);
            handedOver = true;
        }

    return handedOver;
}

void CcControl::storeLearnedCc()
{
    auto group = learnGroup.load();
    auto cc = learnedCc.load();

    // Serves learns and removals alike, a removal arriving with cc at -1. If the group or entry
    // does not exist nothing is written, yet the map still counts as customised.
    if (CcGroups::isGroup (group))
        if (auto* entry = learnTable.getEntry (group, learnIndex.load()))
            CcMapTree::writeAssignment (ccMapTree, CcGroups::nameOfGroup (group), entry->key, cc);

    ccMapTree.setProperty (CcMapTree::mapNameId, CcMapTree::customName, nullptr);
}

// Each entry has a single changed flag, so several movements of one controller between two calls
// lead to one announcement.
void CcControl::applyCcValues (int group, juce::ValueTree& appState, juce::ValueTree& prefTree,
                               juce::ValueTree::Listener* prefListenerToSkip)
{
    const auto numEntries = learnTable.getNumEntries (group);

    for (int i = 0; i < numEntries; ++i)
    {
        auto* entry = learnTable.getEntry (group, i);

        if (group == padGroup)
        {
            // A target of -1 means none is waiting. It is tested first so that the changed flag is
            // not used up without a target, and the exchange below resets it.
            if (entry->padTarget.load() >= 0 && entry->changed.exchange (false))
            {
                auto pad = entry->padTarget.exchange (-1);
                announceParameter (targets.getPadParameter (pad, entry->key));
            }
        }
        else if (group == layerGroup)
        {
            if (entry->key == startMarkerKey || entry->key == endMarkerKey)
            {
                if (! entry->changed.exchange (false))
                    continue;

                const auto& valueId = entry->key == startMarkerKey ? startSliderValueId : endSliderValueId;
                auto raw = entry->rawValue.load();

                // The same value again must still move the marker, so it is signalled.
                if (appState.hasProperty (valueId) && (int) appState.getProperty (valueId) == raw)
                    appState.sendPropertyChangeMessage (valueId);
                else
                    appState.setProperty (valueId, raw, nullptr);
            }
            else if (entry->padTarget.load() >= 0 && entry->changed.exchange (false))
            {
                // Pad and layer are those that were active when the CC arrived, so switching
                // layers in the meantime does not redirect the announcement.
                auto pad = entry->padTarget.exchange (-1);
                auto layer = entry->layerTarget.exchange (-1);
                announceParameter (targets.getLayerParameter (pad, layer, entry->key));
            }
        }
        else if (group == busGroup)
        {
            if (entry->busTarget.load() >= 0 && entry->changed.exchange (false))
            {
                auto bus = entry->busTarget.exchange (-1);
                announceParameter (targets.getBusParameter (bus, entry->key));
            }
        }
        else if (group == specialGroup)
        {
            if (! entry->changed.exchange (false))
                continue;

            // The two switches publish the current flag rather than the CC value, and the given
            // listener is not told of the change. Other special entries have no stored state here,
            // so the key itself is the message.
            if (entry->key == selectPadKey)
                prefTree.setPropertyExcludingListener (prefListenerToSkip, selectPadKey, selectPadByNote.load(), nullptr);
            else if (entry->key == playOnClickKey)
                prefTree.setPropertyExcludingListener (prefListenerToSkip, playOnClickKey, playPadOnClick.load(), nullptr);
            else
                appState.sendPropertyChangeMessage (entry->key);
        }
        else
        {
            // These groups name their bus or send by their own number, or are global, so no target
            // has to be remembered.
            if (entry->changed.exchange (false))
                announceParameter (findParameter (group, entry->key, -1, -1, -1));
        }
    }
}

void CcControl::announceParameter (juce::AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return;

    announceEngineParameter (*parameter);
}

//==============================================================================
void CcControl::handlePendingRequests() noexcept
{
    // Each request is looked at before it is taken: an exchange fences the audio thread, in
    // every block, for requests that come only from the user's clicks.
    if (resetCcRequested.load (std::memory_order_relaxed) && resetCcRequested.exchange (false))
        learnTable.clearAllCcs();

    if (removeCcRequested.load (std::memory_order_relaxed) && removeCcRequested.exchange (false))
    {
        // The table entry loses its CC here; the pending result then has publishPending record the
        // -1 in the tree.
        auto group = learnGroup.load();

        if (CcGroups::isGroup (group))
            learnTable.setCc (group, learnIndex.load(), -1);

        learnedCc.store (-1);
        learnResultPending.store (true);
    }
}

// Returns false when the CC was used up by a learn, in which case it moves no parameter, and true
// when it was dispatched, even if no entry matched.
bool CcControl::handleController (int ccNumber, int value, int mode, int activePad, int activeBus) noexcept
{
    if (ccLearnArmed.exchange (false))
    {
        auto group = learnGroup.load();

        if (CcGroups::isGroup (group))
            learnTable.setCc (group, learnIndex.load(), ccNumber);

        learnedCc.store (ccNumber);
        learnResultPending.store (true);
        return false;
    }

    dispatchCc (ccNumber, value, mode, activePad, activeBus);
    return true;
}

void CcControl::dispatchCc (int ccNumber, int value, int mode, int activePad, int activeBus) noexcept
{
    // There is no early exit: one CC number may drive several entries in several groups.
    for (int slot = 0; slot < CcGroups::numGroups; ++slot)
    {
        const auto group = CcGroups::groupOfSlot (slot);
        const auto target = (group == padGroup || group == layerGroup) ? activePad
                          : (group == busGroup ? activeBus : -1);
        const auto numEntries = learnTable.getNumEntries (group);
        bool matched = false;

        for (int i = 0; i < numEntries; ++i)
        {
            if (learnTable.getEntry (group, i)->cc.load (std::memory_order_relaxed) == ccNumber)
            {
                matched = true;
                applyCcToEntry (group, i, value, mode, target);
            }
        }

        if (matched)
            groupChanged[slot].store (true);
    }
}

juce::AudioProcessorParameter* CcControl::findParameter (int group, const juce::Identifier& key, int pad, int layer, int bus) noexcept
{
    switch (group)
    {
        case padGroup:   return targets.getPadParameter (pad, key);
        case layerGroup: return targets.getLayerParameter (pad, layer, key);
        case busGroup:   return targets.getBusParameter (bus, key);
        // Groups 4 to 8 are buses 0 to 4 and groups 9 and 10 are sends 0 and 1, so group 6 reaches
        // bus 2 whichever bus is active.
        case 4: case 5: case 6: case 7: case 8:
                         return targets.getBusParameter (group - 4, key);
        case 9: case 10: return targets.getSendParameter (group - 9, key);
        case 11:         return targets.getGlobalParameter (key);
        default:         return nullptr;
    }
}

void CcControl::applyCcToEntry (int group, int entryIndex, int value, int mode, int target) noexcept
{
    auto* entry = learnTable.getEntry (group, entryIndex);

    if (entry == nullptr)
        return;

    if (group == specialGroup)
    {
        if (entry->key == selectPadKey)
        {
            // A repeated value does not set the switch again, so it cannot undo a change made to
            // the flag elsewhere since. The entry is still marked, and the flag's current state is
            // published.
            if (value != lastSelectPadCcValue)
            {
                selectPadByNote.store (switchState (value, mode));
                lastSelectPadCcValue = value;
            }

            entry->rawValue.store (value);
            entry->changed.store (true);
        }
        else if (entry->key == playOnClickKey)
        {
            if (value != lastPlayOnClickCcValue)
            {
                playPadOnClick.store (switchState (value, mode));
                lastPlayOnClickCcValue = value;
                entry->changed.store (true);
            }
        }
        else
        {
            entry->rawValue.store (value);
            entry->changed.store (true);
        }

        return;
    }

    if (group == layerGroup)
    {
        auto layer = targets.getActiveLayer (target);

        // With no active layer the CC is dropped, for the markers as well.
        if (layer < 0)
            return;

        if (entry->key == startMarkerKey || entry->key == endMarkerKey)
        {
            entry->rawValue.store (value);
            entry->changed.store (true);
            return;
        }

        if (applyCcValue (targets.getLayerParameter (target, layer, entry->key), value, mode))
        {
            // The targets are stored before the changed flag, since applyCcValues trusts them once
            // it sees that flag.
            entry->padTarget.store (target);
            entry->layerTarget.store (layer);
            entry->changed.store (true);
        }

        return;
    }

    // The target is passed as both pad and bus; findParameter uses the one that fits the group.
    if (! applyCcValue (findParameter (group, entry->key, target, -1, target), value, mode))
        return;

    if (group == padGroup)
        entry->padTarget.store (target);
    else if (group == busGroup)
        entry->busTarget.store (target);

    entry->changed.store (true);
}

bool CcControl::computeCcValue (float current, int value, int mode, float& result) noexcept
{
    if (mode != 1)
    {
        // 64 / 127 would give about 0.504, so the controller's middle position is mapped to
        // exactly 0.5; 0 gives 0 and 127 gives 1.
        result = value == 64 ? 0.5f : (float) value / 127.0f;
        return true;
    }

    // Dropping bit 64 makes 1 and 65 a step up, 63 and 127 a step down. Anything else, such as 0
    // or 2, is no step and leaves result untouched.
    auto step = value & ~64;

    if (step == 1)
        result = current + 1.0f / 127.0f;
    else if (step == 63)
        result = current - 1.0f / 127.0f;
    else
        return false;

    // At either end a further step still returns true, with the value held at 0 or 1.
    result = juce::jlimit (0.0f, 1.0f, result);
    return true;
}

bool CcControl::applyCcValue (juce::AudioProcessorParameter* parameter, int value, int mode) noexcept
{
    if (parameter == nullptr)
        return false;

    float normalised = 0.0f;

    if (! computeCcValue (parameter->getValue(), value, mode, normalised))
        return false;

    // setValue does not notify the host by itself; the caller marks the entry on true, and
    // publishPending makes the announcement later.
    parameter->setValue (normalised);
    return true;
}
