// The name of the sample (or loop) a page edits: its file name, its format ("(44100 Hz, 24 bits) ")
// in front while the pointer is over it, and a double-click makes the sample browser open its
// samples tab and select the file. The owner sets the texts and the label's colour.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SampleNameInfo final : public juce::Component,
                             public juce::SettableTooltipClient
{
public:
    explicit SampleNameInfo (juce::ValueTree& appState);

    // The three texts together (the label shows the name).
    void setSample (const juce::String& fileName, const juce::String& description, const juce::String& filePath);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

    juce::String fileName, description, filePath;
    juce::Label label;

private:
    juce::ValueTree appState;
};
