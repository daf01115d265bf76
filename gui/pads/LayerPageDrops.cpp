/*
 * Turns drag events into hints on the page and, at the drop, into a load or a layer move. System
 * files and JUCE drag items arrive through separate callbacks, but share the helpers for the drop
 * text and the free slots, and both bring files to dropFilesAt, where the position decides what
 * happens. A layer drag instead takes its source and target from dragSourceLayer and
 * dragOverLayer, which the strip's mouseDrag wrote on the page beforehand. A busy active layer
 * refuses the drop, though the hints are still reset.
 */
#include "gui/pads/LayerPageDrops.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/browser/BrowserDragComp.h"
#include "gui/pads/PadLayerComp.h"

void LayerPageDrops::showDropText()
{
    page.dropArea.setShownText (page.sampleName.isVisible() ? 1 : 0);
}

void LayerPageDrops::revealSlots()
{
    for (auto& button : page.layerButtons)
        button->setVisible (true);
}

// A slot counts as free when its button is disabled, so the buttons' enablement must be up to date
// before this runs.
void LayerPageDrops::hideFreeSlots()
{
    for (auto& button : page.layerButtons)
        if (! button->isEnabled())
            button->setVisible (false);
}

void LayerPageDrops::fileDragEnter (const juce::StringArray&, int x, int y)
{
    if (page.isActiveLayerBusy())
        return;
    if (page.viewArea.contains (x, y))
    {
        showDropText();
        page.dropArea.setVisible (true);
    }
    else if (page.layerStripArea.contains (x, y))
    {
        revealSlots();
    }
}

void LayerPageDrops::fileDragMove (const juce::StringArray&, int x, int y)
{
    showDropText();
    // The busy state is asked again on each move, so a load that begins or ends in mid-drag
    // withdraws or restores the targets.
    if (page.isActiveLayerBusy())
    {
        page.dropArea.setVisible (false);
        hideFreeSlots();
    }
    else if (page.viewArea.contains (x, y))
    {
        // One target is offered at a time: free slots disappear while the pointer is over the
        // view, and the drop area while it is over the strip.
        hideFreeSlots();
        page.dropArea.setVisible (true);
    }
    else if (page.layerStripArea.contains (x, y))
    {
        page.dropArea.setVisible (false);
        revealSlots();
    }
    else
    {
        hideFreeSlots();
        page.dropArea.setVisible (false);
    }
}

void LayerPageDrops::fileDragExit (const juce::StringArray&)
{
    showDropText();
    page.dropArea.setVisible (false);
    hideFreeSlots();
}

void LayerPageDrops::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The hints are reset before the busy test, so a refused drop leaves neither the drop area nor
    // the free slots on screen.
    hideFreeSlots();
    showDropText();
    page.dropArea.setVisible (false);
    if (! page.isActiveLayerBusy())
    {
        dropFilesAt ({ x, y }, files);
        page.repaint();
    }
}

bool LayerPageDrops::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description == "Lay" || details.description == "Bro";
}

void LayerPageDrops::itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details)
{
    showDropText();
    if (page.isActiveLayerBusy())
    {
        page.dropArea.setVisible (false);
        hideFreeSlots();
    }
    else if (page.viewArea.contains (details.localPosition))
    {
        page.dropArea.setVisible (true);
    }
    else if (page.layerStripArea.contains (details.localPosition) && details.description != "Lay")
    {
        revealSlots();
    }
}

void LayerPageDrops::itemDragMove (const juce::DragAndDropTarget::SourceDetails& details)
{
    if (page.viewArea.contains (details.localPosition))
    {
        showDropText();
        // A layer dropped on the view does nothing there, so the drop area shows for browser files
        // alone.
        page.dropArea.setVisible (details.description == "Bro");
    }
    else if (page.layerStripArea.contains (details.localPosition))
    {
        // Free slots are no target for a dragged layer: itemDropped takes only a target index
        // below the pad's layer count.
        if (details.description == "Bro")
            revealSlots();
        else
            hideFreeSlots();
    }
    else
    {
        showDropText();
        page.dropArea.setVisible (false);
        hideFreeSlots();
    }
}

void LayerPageDrops::itemDragExit (const juce::DragAndDropTarget::SourceDetails&)
{
    showDropText();
    page.dropArea.setVisible (false);
    hideFreeSlots();
}

void LayerPageDrops::itemDropped (const juce::DragAndDropTarget::SourceDetails& details)
{
    showDropText();
    page.dropArea.setVisible (false);
    hideFreeSlots();
    if (page.isActiveLayerBusy())
        return;

    auto* pad = page.getPad();
    if (details.description == "Lay" && pad != nullptr)
    {
        page.appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
        // Releasing layer 2 on its own button moves nothing and keeps the multi-selection.
        // Releasing it on slot 5 of a pad with four layers also moves nothing, because of the
        // range check, but the selection is cleared.
        const bool differ = page.dragOverLayer != page.dragSourceLayer;
        if (juce::isPositiveAndBelow (page.dragOverLayer, pad->getNumLayers()) && page.dragSourceLayer >= 0 && differ)
        {
            // isSwap holds the ALT state of the last mouseDrag, so it has to be read before the
            // reset below.
            pad->moveOrDuplicateLayer ((bool) page.appState.getProperty (StateIds::isSwap, false), page.dragSourceLayer, page.dragOverLayer);
            page.appState.setProperty (StateIds::layerButtonClicked, page.dragOverLayer, nullptr);
        }
        page.appState.setProperty (StateIds::isSwap, false, nullptr);
        if (differ)
            page.stripClicks.clearLayerMultiSelection (false);
    }
    else if (details.description == "Bro")
    {
        // The file list travels on the drag's source component, not in the description. If that
        // component is gone, the cast yields null and nothing is loaded.
        if (auto* browserDrag = dynamic_cast<BrowserDragComp*> (details.sourceComponent.get()))
            dropFilesAt (details.localPosition, browserDrag->files);
        page.appState.setProperty (StateIds::dragingFromInternalBrowser, false, nullptr);
    }
    page.setMouseCursor (juce::MouseCursor::NormalCursor);
    page.repaint();
}

// The position is in page coordinates. Of three files, the view loads just the first while the
// strip passes on all three; a position outside both areas does nothing.
void LayerPageDrops::dropFilesAt (juce::Point<int> position, const juce::StringArray& files)
{
    if (files.isEmpty())
        return;
    if (page.viewArea.contains (position))
    {
        page.processor.loadSaveManager.loadFileOnPad (page.padIndex, juce::File (files[0]), false);
    }
    else if (page.layerStripArea.contains (position))
    {
        page.stripClicks.clearLayerMultiSelection (false);
        page.processor.loadSaveManager.addLayersToPad (page.padIndex, files);
    }
}
