/*
 * Keeps layer copies taken from one pad and delivers them to a pad as slice records, which either
 * replace one layer or are added as new ones. The checks made here come before the pad is asked to
 * change anything.
 */
#include "pads/LayerClipboard.h"

#include "core/Settings.h"
#include "pads/PadsManager.h"
#include "slicer/SliceInfo.h"

LayerClipboard::LayerClipboard (PadsManager& m, Settings& s)
    : manager (m), settings (s)
{
}

bool LayerClipboard::copyLayers (int padIndex)
{
    auto* pad = manager.getPad (padIndex);
    if (pad == nullptr || pad->getActiveLayer() == nullptr || pad->isBusy (true))
        return false;

    auto fresh = pad->makeLayerCopies (true);
    if (fresh.empty())
        return false;
    // The old copies are given up only once new ones exist, so a failed copy leaves the clipboard
    // as it was.
    copies = std::move (fresh);
    return true;
}

bool LayerClipboard::pasteLayers (int padIndex, int targetLayer)
{
    auto* pad = manager.getPad (padIndex);
    if (pad == nullptr || copies.empty() || (targetLayer >= 0 && ! canReplaceLayer()))
        return false;
    if (manager.PadLockSet[padIndex])
    {
        settings.showAlert (PadSelectionActions::lockedText, true, 0);
        return false;
    }
    if (pad->isBusy (true))
        return false;

    // Each delivery copies the audio out of the clipboard's layer, which stays as it is.
    std::vector<SliceInfo> records (copies.size());
    for (size_t i = 0; i < copies.size(); ++i)
    {
        copies[i]->fillSoundRecord (records[i]);
        records[i].targetLayer = targetLayer >= 0 ? targetLayer : -1;
    }

    if (targetLayer >= 0)
        return juce::isPositiveAndBelow (targetLayer, pad->getNumLayers())
               && pad->replaceLayerFromSliceInfo (records.front(), false);
    // This tests for one free layer slot, not for room for every copy.
    return pad->getNumLayers() < PadController::maxLayers && pad->addLayersFromSliceInfos (records);
}
