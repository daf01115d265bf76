// The close, minimise and maximise buttons of document windows drawn by TLookAndFeel (the
// standalone window, the preferences window): a flat square in the window's background colour
// with a line shape in its text colour, inverted while the mouse is over it. Keeps its two shapes
// for its life. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DocWindowButton final : public juce::Button
{
public:
    // kind: juce::DocumentWindow::minimiseButton, maximiseButton or closeButton.
    DocWindowButton (const juce::String& name, juce::Path normalShape, juce::Path toggledShape);

    // The button of a kind, or null for any other kind.
    static DocWindowButton* create (int kind);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Path normalShape, toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocWindowButton)
};
