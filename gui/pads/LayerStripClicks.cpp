/*
 * Interprets the mouse events of the layer buttons. A press arrives with one-shot flags and the
 * clicked index already written to appState; handleLayerButtonClick consumes them and runs the
 * first matching action in a fixed order: SHIFT, delete, multi-selection toggle, select all, menu,
 * plain click. The multi-selection is held twice, as bits in the pad's selectedLayers and as a
 * property on each button, and the two must change together. Dragging records source and target on
 * the page for the later drop, and the release clears the highlights and, after a plain click, the
 * selection.
 */
#include "gui/pads/LayerStripClicks.h"

#include "core/RimbaltoAudioProcessor.h"
#include "core/StateIds.h"
#include "gui/pads/PadLayerComp.h"

void LayerStripClicks::mouseDown (const juce::MouseEvent& e)
{
    // A new press starts with no drag under way; a leftover true would keep mouseDrag from
    // starting one and mouseUp from clearing the selection.
    page.appState.setProperty (StateIds::isDragAlreadyStarted, false, nullptr);
    page.appState.setProperty (StateIds::isSwap, false, nullptr);
    if (page.layerStripArea.contains (e.getEventRelativeTo (&page).getPosition()))
        handleLayerButtonClick (e);
}

void LayerStripClicks::handleLayerButtonClick (const juce::MouseEvent& e)
{
    // One-shot flags are read once and cleared on every press, whatever it does.
    const bool multiToggle = (bool) page.appState.getProperty (StateIds::layerButtonMultiSelectToggle, false);
    const bool selectAll = (bool) page.appState.getProperty (StateIds::layerButtonSelectAll, false);
    const bool deleteLayer = (bool) page.appState.getProperty (StateIds::layerButtonDelete, false);
    page.appState.setProperty (StateIds::layerButtonMultiSelectToggle, false, nullptr);
    page.appState.setProperty (StateIds::layerButtonSelectAll, false, nullptr);
    page.appState.setProperty (StateIds::layerButtonDelete, false, nullptr);

    auto* pad = page.getPad();
    // finish sets the index back to -1, so a later press on the strip between buttons finds no
    // layer and ends here.
    const int c = (int) page.appState.getProperty (StateIds::layerButtonClicked, 0);
    const auto finish = [this] { page.appState.setProperty (StateIds::layerButtonClicked, -1, nullptr); };
    if (pad == nullptr || c < 0 || pad->getLayer (c) == nullptr)
        return finish();

    const int active = pad->activeLayer.load();
    const bool busy = pad->isLayerBusy (c);
    const bool middle = e.mods.isMiddleButtonDown();

    // Clearing waits for the release because the press may turn into a drag, which has to keep the
    // whole selection. CTRL toggles and right presses, select all among them, don't ask for it.
    if (! multiToggle && ! e.mods.isShiftDown() && ! e.mods.isRightButtonDown())
        page.deselectOnMouseUp = true;

    // SHIFT + left/right toggles Mute/Solo; with any other button SHIFT does nothing at all.
    if (e.mods.isShiftDown() && (middle || ! (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown())))
        return finish();

    if (e.mods.isShiftDown())
    {
        const char* key = e.mods.isLeftButtonDown() ? "Mute" : "Solo";
        // The pressed layer becomes active and the controls are attached to it before its
        // parameter changes and is copied to the selected layers.
        if (c != active)
        {
            pad->setActiveLayer (c, false);
            page.binding.attachToActiveLayer();
        }
        // The parameter value is normalised, so rounding gives the switch state: 1 turns to 0 and
        // anything below a half turns to 1.
        if (auto* parameter = pad->getLayer (c)->getParameters().getParameter (key))
            parameter->setValueNotifyingHost (juce::roundToInt (parameter->getValue()) == 1 ? 0.0f : 1.0f);
        page.copyParameterToSelectedLayers (key);
        page.binding.updateMuteSoloIndicators();
        return finish();
    }

    if (deleteLayer || middle)
    {
        // The middle button never falls through to the preview, also on a busy layer.
        if (! busy && deleteLayer)
        {
            // Activating the pressed layer comes first, so the removal starts from the layer under
            // the pointer and not from the one active before.
            if (c != active)
                pad->setActiveLayer (c, false);
            if (pad->getNumLayers() > 0)
                pad->removeSelectedLayers();
        }
        return finish();
    }

    if (multiToggle)
    {
        // The button has already flipped its own property. The first toggle also takes in the
        // active layer: with layer 2 active, CTRL-clicking 5 selects both 2 and 5.
        if (pad->selectedLayers.isZero() && juce::isPositiveAndBelow (active, 16))
            page.layerButtons[(size_t) active]->getProperties().set (StateIds::layerButtonIsInMultiselection, true);
        // The bits are rebuilt from the button properties instead of being flipped one by one, so
        // the two records agree again after each toggle.
        pad->selectedLayers.clear();
        int counted = 0;
        for (int i = 0; i < pad->getNumLayers(); ++i)
        {
            if ((bool) page.layerButtons[(size_t) i]->getProperties()[StateIds::layerButtonIsInMultiselection])
            {
                pad->selectedLayers.setBit (i);
                ++counted;
            }
            page.layerButtons[(size_t) i]->repaint();
        }
        // A selection of one is no multi-selection. Taking 5 out of {2, 5} leaves only 2, so both
        // records are emptied; CTRL-clicking the active layer with nothing selected ends the same
        // way.
        if (counted == 1)
        {
            pad->selectedLayers.clear();
            for (auto& button : page.layerButtons)
            {
                button->getProperties().set (StateIds::layerButtonIsInMultiselection, false);
                button->repaint();
            }
        }
        return finish();
    }

    if (selectAll)
    {
        for (int i = 0; i < pad->getNumLayers(); ++i)
        {
            page.layerButtons[(size_t) i]->getProperties().set (StateIds::layerButtonIsInMultiselection, true);
            pad->selectedLayers.setBit (i);
            page.layerButtons[(size_t) i]->repaint();
        }
        return finish();
    }

    if (e.mods.isRightButtonDown())
    {
        // Forced, so that button properties are cleared even when the pad has no selection bits
        // set. The pressed layer is then made active before its menu opens.
        clearLayerMultiSelection (true);
        if (c != active)
        {
            pad->setActiveLayer (c, false);
            page.binding.attachToActiveLayer();
        }
        page.layerMenu.onLayerButtonPopupMenu (c);
        return finish();
    }

    // A busy layer can still be chosen as the active one, but it isn't played.
    const bool preview = ! busy && (bool) page.prefTree.getProperty (StateIds::PreviewLayerOnClick, false);
    if (c != active)
    {
        pad->setActiveLayer (c, false);
        if (preview)
            pad->playLayer (c, -0.5f);
        page.binding.attachToActiveLayer();
    }
    else if (preview)
    {
        pad->playLayer (c, -0.5f);
    }
    finish();
}

// Without force, an empty set of bits ends the call early and spares the repaint of the whole
// strip.
void LayerStripClicks::clearLayerMultiSelection (bool force)
{
    auto* pad = page.getPad();
    if (pad == nullptr || (! force && pad->selectedLayers.isZero()))
        return;
    pad->selectedLayers.clear();
    for (auto& button : page.layerButtons)
    {
        button->getProperties().set (StateIds::layerButtonIsInMultiselection, false);
        button->repaint();
    }
}

void LayerStripClicks::mouseUp (const juce::MouseEvent&)
{
    if (auto* pad = page.getPad())
        for (int i = 0; i < pad->getNumLayers() && i < 16; ++i)
        {
            page.layerButtons[(size_t) i]->getProperties().set (StateIds::layerButtonMouseOverDragging, false);
            page.layerButtons[(size_t) i]->repaint();
        }
    // After a drag the selection stays; itemDropped decides whether to clear it.
    if (page.deselectOnMouseUp && ! (bool) page.appState.getProperty (StateIds::isDragAlreadyStarted, false))
    {
        page.deselectOnMouseUp = false;
        clearLayerMultiSelection (false);
    }
}

void LayerStripClicks::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    auto* pad = page.getPad();
    // Reset on each move, so a release away from the buttons leaves -1, which the drop rejects.
    page.dragOverLayer = -1;
    const auto event = e.getEventRelativeTo (&page);
    for (int i = 0; i < 16; ++i)
    {
        auto& button = *page.layerButtons[(size_t) i];
        if (! button.getBounds().contains (event.getPosition()))
        {
            button.getProperties().set (StateIds::layerButtonMouseOverDragging, false);
            button.repaint();
            continue;
        }
        page.dragOverLayer = i;
        button.getProperties().set (StateIds::layerButtonMouseOverDragging, true);
        button.repaint();
        // Written again on each move over a button, so ALT can be pressed or let go in mid-drag:
        // without it the drop swaps, with it the layer is copied.
        page.appState.setProperty (StateIds::isSwap, ! e.mods.isAltDown(), nullptr);
        // A distance of 4 pixels is still a click; 5 starts the drag, provided the pointer is over
        // a button at that moment.
        if ((bool) page.appState.getProperty (StateIds::isDragAlreadyStarted, false) || e.getDistanceFromDragStart() <= 4)
            continue;

        // Set before the source is looked up, so one press makes only one attempt. When a fast
        // move from button 3 is first seen over button 5, the source is 3 and the target 5.
        page.appState.setProperty (StateIds::isDragAlreadyStarted, true, nullptr);
        // The dragged layer is the pressed one, wherever the pointer is when the drag starts.
        const int pressed = page.layerStripArea.contains (event.getMouseDownPosition())
                                ? [&] { for (int j = 0; j < 16; ++j)
                                            if (page.layerButtons[(size_t) j]->getBounds().contains (event.getMouseDownPosition()))
                                                return j;
                                        return -1; }()
                                : -1;
        page.dragSourceLayer = pad != nullptr && pad->getLayer (pressed) != nullptr ? pressed : -1;
        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&page);
        if (container != nullptr && page.dragSourceLayer >= 0 && ! container->isDragAndDropActive())
        {
            // With a multi-selection the active layer is left as it is; otherwise the dragged
            // layer becomes active.
            if (page.dragSourceLayer != pad->activeLayer.load() && pad->selectedLayers.isZero())
                pad->setActiveLayer (page.dragSourceLayer, false);
            // The text "Lay" is what drop targets recognise the drag by. The empty image lets JUCE
            // draw a snapshot of the button.
            container->startDragging ("Lay", page.layerButtons[(size_t) page.dragSourceLayer].get(), juce::ScaledImage(), false);
            pad->copyLayersToSliceInfos (true);
            page.setMouseCursor (e.mods.isAltDown() ? juce::MouseCursor::CopyingCursor : juce::MouseCursor::NormalCursor);
        }
    }
}
