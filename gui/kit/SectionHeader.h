// The title row of an effect section: the section's on/off switch (a small text button bound to
// its "...IsOn" parameter, learnable like every kit button) and the title. Built without an
// on/off key it shows only the title, placed as if the switch were there.
// Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "gui/kit/TextButton.h"

class SectionHeader : public juce::Component
{
public:
    SectionHeader (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& title,
                   const char* onParameterKey, int controlType);
    ~SectionHeader() override;

    // Binds the switch to the section's on/off parameter of the shown pad or bus (again on every
    // change of it); clicks reach the host as gestures.
    void attachToParameter (const juce::String& parameterId);

    void resized() override;
    void lookAndFeelChanged() override;

    TextButton& getOnButton() noexcept { return onButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

private:
    juce::ValueTree appState;
    juce::AudioProcessorValueTreeState& mainParameters;
    TextButton onButton;
    juce::Label titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};
