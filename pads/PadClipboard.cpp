#include "pads/PadClipboard.h"
#include "pads/PadClipboardEntry.h"
#include "pads/PadSelectionActions.h"
#include "pads/PadsManager.h"
#include "core/RimbaltoAudioProcessor.h"

namespace
{
    int countLayers (const PadClipboardEntry& entry)
    {
        int count = 0;
        for (auto& layer : entry.layers)
            if (layer != nullptr)
                ++count;
        return count;
    }

    std::vector<const LayerProcessor*> layerObjectsOf (const PadController& pad)
    {
        std::vector<const LayerProcessor*> result;
        for (int i = 0; i < pad.getNumLayers(); ++i)
            result.push_back (pad.getLayer (i));
        return result;
    }
}

PadClipboard::PadClipboard (PadsManager& m, RimbaltoAudioProcessor& p)
    : manager (m), processor (p), settings (p.settings)
{
}

void PadClipboard::clear()
{
    manager.clipboard.clear();
}

bool PadClipboard::copyPads (bool cut)
{
    PadSelectionActions actions (manager, processor);
    if (actions.isAnyPadBusy())
    {
        settings.showAlert (PadController::busyText, true, 0);
        return false;
    }

    clear();
    for (int padIndex : actions.padsToActOn())
        copyPadToClipboard (padIndex, cut);
    return true;
}

void PadClipboard::copyPadToClipboard (int padIndex, bool cut)
{
    auto* pad = manager.getPad (padIndex);
    if (pad == nullptr)
        return;

    auto entry = std::make_unique<PadClipboardEntry>();

    // Always a copy: the source keeps its own layers until the entry has been pasted.
    pad->writeClipboardTree (entry.get(), false);

    // A snapshot that left out a layer (a sound that could not be copied) is not a whole pad:
    // its source is then never cleared.
    if (cut && countLayers (*entry) == pad->getNumLayers())
    {
        entry->cutSource = pad;
        entry->cutSourceLayers = layerObjectsOf (*pad);
    }

    manager.clipboard.push_back (std::move (entry));
}

bool PadClipboard::pasteEntry (PadClipboardEntry& entry, PadController& target)
{
    if (manager.PadLockSet[target.getIndex()])
    {
        settings.showAlert (PadSelectionActions::lockedText, true, 0);
        return false;
    }
    if (target.isBusy (false))
        return false;

    // The pad takes every layer object of the entry when it accepts the paste; a pad that turned
    // out busy (or whose audio did not let go in time) refuses and leaves them with the entry.
    return target.readClipboardTree (&entry);
}

void PadClipboard::clearCutSource (const PadClipboardEntry& entry)
{
    auto* source = entry.cutSource;
    if (source == nullptr)
        return;

    // A source that has changed since the cut holds something new: it stays.
    if (layerObjectsOf (*source) != entry.cutSourceLayers)
        return;

    if (manager.PadLockSet[source->getIndex()])
    {
        settings.showAlert (PadSelectionActions::lockedText, true, 0);
        return;
    }

    source->resetPad();
    processor.getAppState().sendPropertyChangeMessage (StateIds::guiPadColorChanged);
}

bool PadClipboard::pastePads (int firstPad)
{
    if (PadSelectionActions (manager, processor).isAnyPadBusy())
    {
        settings.showAlert (PadController::busyText, true, 0);
        return false;
    }

    if (manager.clipboard.empty() || ! juce::isPositiveAndBelow (firstPad, PadsManager::numPads))
        return false;

    std::vector<std::unique_ptr<PadClipboardEntry>> kept;
    std::vector<std::unique_ptr<PadClipboardEntry>> pasted;
    juce::BigInteger targets;
    int lastTarget = -1;

    for (size_t k = 0; k < manager.clipboard.size(); ++k)
    {
        auto& entry = manager.clipboard[k];
        const int padIndex = firstPad + (int) k;
        if (padIndex >= PadsManager::numPads)
            break;   // entries beyond the last pad are dropped

        auto* target = manager.getPad (padIndex);
        if (target != nullptr && pasteEntry (*entry, *target))
        {
            targets.setBit (padIndex);
            lastTarget = padIndex;
            pasted.push_back (std::move (entry));
        }
        else
        {
            kept.push_back (std::move (entry));
        }
    }
    manager.clipboard = std::move (kept);

    // The sources of pasted cuts are cleared last, and only those that did not just receive an
    // entry themselves (a cut of pads 2 and 3 pasted on 3 leaves pad 3 holding the former 2).
    for (auto& entry : pasted)
        if (entry->cutSource != nullptr && ! targets[entry->cutSource->getIndex()])
            clearCutSource (*entry);

    if (lastTarget >= 0)
        settings.setActivePad (lastTarget);
    return lastTarget >= 0;
}
