/*
 * Chooses another file or another slice for the active layer and hands it to the load manager.
 * Folder browsing works on the folderList stored with the loaded sound, picks an index with
 * siblingIndex and calls itself again when the file can't be opened. Slice stepping reloads the
 * same file with a new sample range. Both give up early when the pad is busy or has no sound.
 */
#include "gui/pads/LayerSampleBrowsing.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "files/SampleFormats.h"
#include "gui/pads/PadLayerComp.h"

// Previous and next wrap around: with five files, previous from 0 gives 4 and next from 4 gives 0.
int LayerSampleBrowsing::siblingIndex (int kind, int current, int count, juce::Random& rng)
{
    if (count <= 1)
        return -1;
    switch (kind)
    {
        case 0: return (current > 0 ? current : count) - 1;
        case 1: return current + 1 < count ? current + 1 : 0;
        case 2: return current;
        case 3:
        {
            // Drawing from count - 1 values and shifting those at or above the current index
            // leaves the others equally likely. With five files and current 2, draws 0 and 1 stay,
            // while 2 and 3 become 3 and 4.
            const int drawn = rng.nextInt (count - 1);
            return drawn >= current ? drawn + 1 : drawn;
        }
        default: return -1;
    }
}

void LayerSampleBrowsing::loadSiblingSample (int kind, bool retry)
{
    // Only a fresh request resets the counter; the recursive call passes true, which is what
    // bounds the recursion.
    if (! retry)
        page.browseRetries = 0;
    auto* pad = page.getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    if (sound == nullptr || sound->getLoadedSound() == nullptr || pad->isBusy (false))
        return;

    auto& list = sound->getLoadedSound()->folderList;
    const int count = list.files.size();
    // With no file or only its own file in the folder there is nothing to browse to.
    if (count <= 1 && kind != 2)
        return;
    const int index = kind == 2 ? list.currentIndex : siblingIndex (kind, list.currentIndex, count, page.random);
    if (! juce::isPositiveAndBelow (index, count))
        return;
    // The index moves before the file is tested, so a retry goes on from the unreadable one:
    // starting at 3 with file 4 unreadable, the second pass tries 5.
    if (kind == 0 || kind == 1)
        list.currentIndex = index;

    const auto file = juce::File (list.folder).getChildFile (list.files[index]);
    auto reader = SampleFormats::openReader (page.processor.formatManager, file);
    if (reader != nullptr)
    {
        // The reader was only a test that the file opens; it is released before the loader gets
        // the same file.
        reader.reset();
        // A reload of a sliced layer hands over its present bounds, and must do so before the load
        // is requested.
        if (kind == 2 && layer->hasSliceRange())
        {
            const auto bounds = sound->getSliceBoundsSeconds();
            layer->setReplaceMarkers (false, bounds.first, bounds.second);
        }
        page.processor.loadSaveManager.loadFileOnPad (page.padIndex, file, true);
    }
    else if (page.browseRetries <= 9)
    {
        ++page.browseRetries;
        loadSiblingSample (kind, true);
    }
}

void LayerSampleBrowsing::stepSlice (bool next)
{
    auto* pad = page.getPad();
    auto* layer = pad != nullptr ? pad->getActiveLayer() : nullptr;
    auto* sound = layer != nullptr ? layer->getLayerSound() : nullptr;
    if (sound == nullptr || pad->isBusy (false) || ! layer->hasSliceRange())
        return;
    // m points bound m - 1 slices, numbered 0 to m - 2. With five points next stops at slice 3,
    // and two points leave a single slice with nowhere to step.
    const int m = (int) layer->slicePoints.size();
    if (m <= 2)
        return;
    int d = layer->currentSlice;
    if (next)
    {
        if (d >= m - 2)
            return;
        ++d;
    }
    else
    {
        if (d <= 0)
            return;
        --d;
    }
    // The step is stored even if the slice turns out empty, so the next press moves past it
    // instead of stopping there.
    layer->currentSlice = d;
    const auto [s, e] = layer->getSliceRangeSamples (d);
    if (s != e && sound->getLoadedSound() != nullptr)
    {
        layer->setReplaceMarkers (true, 0.0, 0.0);
        page.processor.loadSaveManager.loadFileOnPad (page.padIndex, sound->getLoadedSound()->file, true, s, e);
    }
}

void LayerSampleBrowsing::makeSliceFromMarkers()
{
    auto* pad = page.getPad();
    if (pad == nullptr || pad->getNumLayers() < 1 || pad->getActiveLayer() == nullptr)
        return;
    const bool started = pad->getActiveLayer()->cropToMarkers();
    page.binding.updateSliceButton (page.binding.accentColour(), started);
}
