// The host's tempo in the editor header ("Host: 128.00"), rewritten whenever "stateHostBpm"
// changes in "AppState" (the settings publish it every 250 ms when it moved).
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HostTempoLabel : public juce::Component,
                       private juce::ValueTree::Listener
{
public:
    explicit HostTempoLabel (juce::ValueTree appState);
    ~HostTempoLabel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String getText() const { return label.getText(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void updateText();

    juce::ValueTree appState;
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostTempoLabel)
};
