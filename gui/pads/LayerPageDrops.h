// What the layer page does with drops: audio files from the system or the browser ("Bro") dropped
// on the view area replace the active layer's sample, on the layer strip they become new layers;
// a "Lay" drag dropped on another layer button swaps or copies the layer. While a drag is over the
// page it shows the drop area's text and reveals the free layer slots. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PadLayerComp;

class LayerPageDrops final
{
public:
    explicit LayerPageDrops (PadLayerComp& owner) : page (owner) {}

    void fileDragEnter (const juce::StringArray& files, int x, int y);
    void fileDragMove (const juce::StringArray& files, int x, int y);
    void fileDragExit (const juce::StringArray& files);
    void filesDropped (const juce::StringArray& files, int x, int y);
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details);
    void itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details);
    void itemDragMove (const juce::DragAndDropTarget::SourceDetails& details);
    void itemDragExit (const juce::DragAndDropTarget::SourceDetails& details);
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details);
    void dropFilesAt (juce::Point<int> position, const juce::StringArray& files);

private:
    void showDropText();
    void revealSlots();
    void hideFreeSlots();

    PadLayerComp& page;

    JUCE_DECLARE_NON_COPYABLE (LayerPageDrops)
};
