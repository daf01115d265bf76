// The output choice of a send whose type is "Output": "Send to:" and a box of the 16 host
// outputs ("Direct Out 1".."Direct Out 16"), stored as the send's "Output". Disabled in the
// standalone application, which has one output. Message thread only; no timers.
#pragma once

#include "gui/kit/ComboBoxNormal.h"

class RimbaltoAudioProcessor;
class InfoLabel;

class SendOutputComp final : public juce::Component,
                             private juce::ValueTree::Listener
{
public:
    SendOutputComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int sendIndex);
    ~SendOutputComp() override;

    void outputChanged();
    ComboBoxNormal& getOutputBox() noexcept   { return outputBox; }

    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    InfoLabel& infoLabel;
    juce::ValueTree sendTree;
    juce::Label label;
    ComboBoxNormal outputBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendOutputComp)
};
