/*
 * Writes the button's state to the bound value on a click and shows outside changes silently, so
 * they are not written back.
 */
#include "gui/editor/PrefPropertyToggle.h"
#include "core/RimbaltoAudioProcessor.h"

PrefPropertyToggle::PrefPropertyToggle (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float share)
    : PrefPropertyBase (processor, share),
      control (processor, &infoLabel, juce::String())
{
    // The state flips before onClick runs, so onClick reads the new state.
    control.setClickingTogglesState (true);
    control.onClick = [this] { value = control.getToggleState(); };
    addAndMakeVisible (control);
}

void PrefPropertyToggle::refreshFromValue()
{
    control.setToggleState ((bool) value.getValue(), juce::dontSendNotification);
}

void PrefPropertyToggle::layoutControl (juce::Rectangle<int> controlArea)
{
    controlArea.setWidth (juce::roundToInt ((float) controlArea.getWidth() * controlShare));
    // 5 percent of the height on each side: 2 pixels at height 40, none below 20.
    const int inset = (int) ((float) controlArea.getHeight() * 0.05f);
    control.setBounds (controlArea.getX() + inset, controlArea.getY() + inset,
                       juce::jmax (0, controlArea.getWidth() - 2 * inset), juce::jmax (0, controlArea.getHeight() - 2 * inset));
}
