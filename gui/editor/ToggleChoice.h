// A labelled on/off switch bound to a juce::Value (the save-as dialog's "Samples" and "Kit info",
// which persist as preferences). Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class InfoLabel;

class ToggleChoice final : public juce::Component, private juce::Value::Listener
{
public:
    ToggleChoice (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, const juce::String& text);
    ~ToggleChoice() override;

    void resized() override;

    void setValueToReferTo (const juce::Value& v);
    bool isOn() const                            { return button.getToggleState(); }

    int divisor = 5;                             // the button takes 1/divisor of the width
    juce::Button& getButton() noexcept           { return button; }

private:
    void valueChanged (juce::Value&) override;

    juce::ValueTree appState;
    juce::Value value;
    juce::Label label;
    TextButton button;
};
