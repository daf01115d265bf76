/*
 * Carries out edits on groups of pads, taking its targets from the pad manager's selection bits
 * and, in some actions, falling back to the active pad. Resets, layer settings and slice placement
 * are PadController calls, while a linked parameter change goes through the parameter tree as one
 * gesture per pad. Selection, locks and pads are shared with PadsManager and changed in place, so
 * a selection cleared by one action is gone for the next. Several actions also move the active
 * pad, so code that needs the old one must read it first.
 */
#include "pads/PadSelectionActions.h"
#include "core/HostEditGate.h"
#include "pads/PadsManager.h"
#include "core/RimbaltoAudioProcessor.h"

PadSelectionActions::PadSelectionActions (PadsManager& m, RimbaltoAudioProcessor& p)
    : manager (m),
      settings (p.settings),
      mainApvts (p.dataManager.apvts),
      appState (p.getAppState()),
      prefTree (p.getPrefTree())
{
}

PadController* PadSelectionActions::pad (int padIndex) const
{
    return manager.getPad (padIndex);
}

int PadSelectionActions::getActivePad() const
{
    // The property is clamped to 0..63, so a stored 70 gives 63 and -1 gives 0. slicesToPads
    // relies on this when it uses the active pad without a null check.
    return juce::jlimit (0, PadsManager::numPads - 1, (int) appState.getProperty (StateIds::guiActivePad, 0));
}

juce::Array<int> PadSelectionActions::padsToActOn() const
{
    juce::Array<int> result;
    if (manager.PadSelection.isZero())
    {
        result.add (getActivePad());
        return result;
    }
    for (int i = 0; i < PadsManager::numPads; ++i)
        if (manager.PadSelection[i])
            result.add (i);
    return result;
}

void PadSelectionActions::deselectAllPads()
{
    manager.PadSelection.clear();
    // The selection is a bit set outside the tree, so clearing it notifies nobody; this message
    // reaches the listeners although no property value changed.
    appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
}

//==============================================================================
void PadSelectionActions::recomputeAnySolo()
{
    bool anySolo = false;
    for (auto& p : manager.pads)
        if (p->readParameter (ParamKeys::Solo) >= 0.5f)
        {
            anySolo = true;
            break;
        }
    // A second pass is needed because the answer depends on all pads. With only pad 5 soloed,
    // every pad gets true, pad 5 included, so a pad must weigh the flag against its own Solo.
    for (auto& p : manager.pads)
        p->setOtherPadSoloed (anySolo);
}

void PadSelectionActions::resetPad (int padIndex)
{
    auto* target = pad (padIndex);
    if (target == nullptr)
        return;

    // The lock is tested before anything changes, so a refused pad does not become the active pad
    // either.
    if (manager.PadLockSet[padIndex])
    {
        settings.showAlert (lockedText, true, 0);
        return;
    }

    target->resetPad();
    appState.sendPropertyChangeMessage (StateIds::guiPadColorChanged);
    settings.setActivePad (padIndex);
    // Runs after the reset so that it reads the Solo values the reset left behind.
    recomputeAnySolo();
}

void PadSelectionActions::resetSelectedPads()
{
    if (manager.PadSelection.isZero())
        return resetPad (getActivePad());

    // resetPad makes each pad it resets the active one, so the user's active pad is kept here and
    // put back after the loop.
    const int activeBefore = getActivePad();
    for (int padIndex : padsToActOn())
        resetPad (padIndex);
    settings.setActivePad (activeBefore);
}

void PadSelectionActions::resetUnlockedPads()
{
    // Calls the controllers directly instead of resetPad above: locked pads are passed over
    // without an alert and the active pad stays put.
    for (auto& p : manager.pads)
        if (! manager.PadLockSet[p->getIndex()])
            p->resetPad();
}

//==============================================================================
void PadSelectionActions::setParameterOnSelectedPads (int sourcePad, const char* key, float normalisedValue)
{
    // The skip is used up by this call even when no pad matches it; -1 equals no pad number, so
    // the next call skips nobody extra.
    const int skip = manager.skipPadOnce;
    manager.skipPadOnce = -1;

    for (auto& p : manager.pads)
    {
        const int padIndex = p->getIndex();
        // Reads the selection bits directly, without the active pad fallback of padsToActOn: with
        // nothing selected, no pad is changed.
        if (! manager.PadSelection[padIndex] || padIndex == sourcePad || padIndex == skip)
            continue;
        if (! p->hasParamId (key))
            continue;

        // The id is built from each pad's own number, so the same key reaches a different host
        // parameter per pad. The value is normalised and is passed on without conversion.
        if (auto* parameter = mainApvts.getParameter (p->getParamId (key)))
        {
            beginEngineGesture (*parameter);
            setEngineParameter (*parameter, normalisedValue);
            endEngineGesture (*parameter);
        }
    }
}

void PadSelectionActions::setPropertyOnSelectedPads (int sourcePad, const juce::Identifier& key, const juce::var& value)
{
    for (auto& p : manager.pads)
    {
        const int padIndex = p->getIndex();
        if (manager.PadSelection[padIndex] && padIndex != sourcePad)
            p->getPadTree().setProperty (key, value, nullptr);
    }
}

void PadSelectionActions::setNormalizeTypeOnSelectedPads (int type)
{
    for (int padIndex : padsToActOn())
        if (auto* p = pad (padIndex))
            p->setLayersNormalizeType (type, true);
}

void PadSelectionActions::setChannelsModeOnSelectedPads (int mode)
{
    for (int padIndex : padsToActOn())
        if (auto* p = pad (padIndex))
            p->setLayersChannelsMode (mode, true);
}

//==============================================================================
void PadSelectionActions::stopAllSounds()
{
    for (auto& p : manager.pads)
        p->stopAllVoices();
}

void PadSelectionActions::resetRoundRobins()
{
    for (auto& p : manager.pads)
        p->roundRobinCounter.exchange (0);
}

int PadSelectionActions::countEmptyPads() const
{
    int count = 0;
    for (auto& p : manager.pads)
        if (p->isEmpty())
            ++count;
    return count;
}

bool PadSelectionActions::isAnyPadBusy() const
{
    // While a move waits for the audio thread, pad numbers and vector places differ.
    if (manager.isMoveInFlight())
        return true;
    for (auto& p : manager.pads)
        if (p->isBusy (false))
            return true;
    return false;
}

//==============================================================================
void PadSelectionActions::putSliceOnPad (int padIndex, const SliceInfo& slice)
{
    auto* target = pad (padIndex);
    if (target == nullptr)
        return;

    // The caller's slice is const and may be used again for another pad, so the pad number and
    // target layer are written to a copy.
    SliceInfo copy = slice;
    copy.padIndex = padIndex;

    // Both tests must hold for a replacement; an empty pad, or one with no active layer (a
    // negative index), gets the slice as an added layer.
    if (target->activeLayer.load() >= 0 && ! target->isEmpty())
    {
        copy.targetLayer = 0;
        target->replaceLayerFromSliceInfo (copy);
    }
    else
    {
        copy.targetLayer = -1;
        std::vector<SliceInfo> records { copy };
        target->addLayersFromSliceInfos (records);
    }
}

void PadSelectionActions::dropSlicesOnPads (const std::vector<SliceInfo>& slices, int firstPad, int padCount, bool altDown)
{
    auto* first = pad (firstPad);
    if (first == nullptr || slices.empty())
        return;

    // Alt inverts the preference. With the preference false, a plain drop stacks the slices as
    // layers on one pad and Alt spreads them; with it true, the reverse.
    const bool asLayers = (bool) prefTree.getProperty (StateIds::DragAndDropDefault, false) == altDown;
    if (asLayers)
    {
        std::vector<SliceInfo> records (slices);
        for (auto& record : records)
        {
            record.padIndex = firstPad;
            record.targetLayer = -1;
        }
        first->addLayersFromSliceInfos (records);
    }
    else
    {
        // The smallest of three limits wins: 8 slices with padCount 8 dropped on pad 60 fill only
        // pads 60 to 63, as 64 - 60 = 4.
        const int count = juce::jmin (padCount, (int) slices.size(), PadsManager::numPads - firstPad);
        for (int j = 0; j < count; ++j)
            putSliceOnPad (firstPad + j, slices[(size_t) j]);
    }

    appState.setProperty (StateIds::guiActivePad, firstPad, nullptr);
}

void PadSelectionActions::slicesToPads (const std::vector<SliceInfo>& slices, int fillWay)
{
    if (! slices.empty())
    {
        const int active = getActivePad();
        switch (fillWay)
        {
            case 0:
                // Slices past the last pad are dropped, not wrapped round: 5 slices from active
                // pad 62 fill pads 62 and 63.
                for (int j = 0; j < (int) slices.size() && active + j < PadsManager::numPads; ++j)
                    putSliceOnPad (active + j, slices[(size_t) j]);
                break;

            case 1:
            {
                size_t j = 0;
                // j advances only on selected pads. With pads 3, 7 and 9 selected and two slices,
                // pads 3 and 7 are filled and 9 is left alone; the selection is then cleared in
                // full.
                for (int padIndex = 0; padIndex < PadsManager::numPads && j < slices.size(); ++padIndex)
                    if (manager.PadSelection[padIndex])
                        putSliceOnPad (padIndex, slices[j++]);
                manager.PadSelection.clear();
                break;
            }

            case 2:
            {
                // The empty pads are chosen before anything is placed, so a slice that fills a pad
                // does not move the next one along.
                juce::Array<int> emptyPads;
                for (int padIndex = 0; padIndex < PadsManager::numPads; ++padIndex)
                    if (pad (padIndex)->isEmpty())
                        emptyPads.add (padIndex);
                for (int j = 0; j < juce::jmin ((int) slices.size(), emptyPads.size()); ++j)
                    putSliceOnPad (emptyPads[j], slices[(size_t) j]);
                break;
            }

            case 3:
            {
                std::vector<SliceInfo> records (slices);
                for (auto& record : records)
                {
                    record.padIndex = active;
                    record.targetLayer = -1;
                }
                pad (active)->addLayersFromSliceInfos (records);
                break;
            }

            default:
                break;
        }
    }

    // Sent even when there were no slices or the fill way is unknown.
    appState.sendPropertyChangeMessage (StateIds::guiRepaintPads);
}

void PadSelectionActions::copySelectedLayersToPad (int targetPad)
{
    const int sourcePad = getActivePad();
    auto* source = pad (sourcePad);
    auto* target = pad (targetPad);
    if (source == nullptr || target == nullptr || source == target)
        return;

    // Keep as many selected layers as the target has free slots, lowest numbers first.
    int freeSlots = PadController::maxLayers - target->getNumLayers();
    int kept = 0;
    for (int n = 0; n < PadController::maxLayers; ++n)
    {
        if (! source->selectedLayers[n])
            continue;
        if (freeSlots > 0)
        {
            --freeSlots;
            ++kept;
        }
        else
        {
            // Deselects what has no room, so the remaining selection matches `kept`. With two free
            // slots and layers 1, 4 and 6 selected, 1 and 4 stay and 6 is cleared.
            source->selectedLayers.clearBit (n);
        }
    }

    const int layersBefore = target->getNumLayers();
    const bool added = kept > 0 && target->addLayersFromSliceInfos (source->layerSlices);
    // Measured from the target's layer count, since the returned flag alone does not tell how many
    // layers arrived.
    const int addedCount = target->getNumLayers() - layersBefore;

    const bool isMove = (bool) appState.getProperty (StateIds::isSwap, false);
    if (! isMove)
    {
        source->selectedLayers.clear();
    }
    else if (added && kept > 0 && addedCount == kept)
    {
        // A move takes the layers off the source only once every one of them arrived; a refused
        // or partial copy leaves them where they were.
        source->removeSelectedLayers();
    }

    // The target becomes active even when nothing was added.
    appState.setProperty (StateIds::guiActivePad, targetPad, nullptr);
}

//==============================================================================
int PadSlicerTarget::countSelectedPadsSelectingActive (int activePad)
{
    // Counting can change the selection: when it is empty, a valid active pad is selected and 1 is
    // returned. An active pad outside 0..63 leaves it empty and returns 0. The bit stays set, so
    // fill way 1 of slicesToPads then finds that pad.
    if (manager.PadSelection.isZero() && juce::isPositiveAndBelow (activePad, PadsManager::numPads))
        manager.PadSelection.setBit (activePad);
    return manager.PadSelection.countNumberOfSetBits();
}

int PadSlicerTarget::countEmptyPads()
{
    return PadSelectionActions (manager, processor).countEmptyPads();
}

void PadSlicerTarget::slicesToPads (const std::vector<SliceInfo>& slices, int fillWay)
{
    PadSelectionActions (manager, processor).slicesToPads (slices, fillWay);
}
