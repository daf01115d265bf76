// The header of a panel that holds two sections and shows one at a time (velocity / humanize,
// volume / filter envelope): two title buttons that work as tabs (radio group 1), and at the
// outer end of each half an optional on/off switch bound to its section parameter. The half that
// is not selected is shaded. The owner names and listens to the buttons and keeps the titles in
// step with what it shows. Message thread only; no timers.
#pragma once

#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/TextButton.h"
#include "gui/mixer/SectionTitleButton.h"

class SectionHeaderDual final : public juce::Component
{
public:
    SectionHeaderDual (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, juce::String leftTitleText,
                       juce::String rightTitleText, const char* leftSwitchKey, const char* rightSwitchKey, int controlType);
    ~SectionHeaderDual() override;

    void setControlInfo (bool leftSide, const juce::String& object, const juce::String& function);
    // Rebinds a switch to a parameter of the main tree; an empty id keeps the binding.
    void attachLeftSwitch (const juce::String& parameterId);
    void attachRightSwitch (const juce::String& parameterId);

    bool hasLeftSwitch() const noexcept   { return leftSwitchPresent; }
    bool hasRightSwitch() const noexcept  { return rightSwitchPresent; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    TextButton leftSwitch, rightSwitch;
    SectionTitleButton leftTitle, rightTitle;

private:
    juce::ValueTree appState;
    juce::AudioProcessorValueTreeState& mainParameters;
    SkinManager& skins;
    juce::Rectangle<float> leftHalf, rightHalf;
    bool leftSwitchPresent = false, rightSwitchPresent = false;
};
