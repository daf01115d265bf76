// The source of a browser drag ("Bro"): the full paths of the dragged audio files (at most 64,
// in selection order) and the label the drag shows: the first file's name, with " (+n)" for
// the others. A hidden child of the samples tab; the drag-and-drop container draws a snapshot
// of it under the mouse. Pads, the layer page, the slicer and the sequencer rows read `files`.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SkinManager;

class BrowserDragComp : public juce::Component
{
public:
    static constexpr int maxFiles = 64;

    // Without a skin manager the label is drawn in white.
    explicit BrowserDragComp (SkinManager* skinManager = nullptr);

    // Fills `files` from the given ones: existing files only (folders and missing files are
    // skipped), at most maxFiles. Returns the number taken.
    int setFiles (const juce::Array<juce::File>& selection);
    juce::String getDragLabel();
    // Sizes the component to its label for a browser of width availableWidth and a row height.
    void fitToLabel (int availableWidth, int rowHeight);

    void paint (juce::Graphics&) override;

    juce::StringArray files;
    juce::String labelText;
    juce::Font labelFont;

private:
    SkinManager* skins = nullptr;
};
