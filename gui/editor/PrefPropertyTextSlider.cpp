/*
 * Couples a number field and the bound value in both directions: edits are written through
 * onValueChange, while outside changes are set without notification and so cause no second write.
 */
#include "gui/editor/PrefPropertyTextSlider.h"
#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/ControlType.h"

PrefPropertyTextSlider::PrefPropertyTextSlider (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, float share)
    : PrefPropertyBase (processor, share),
      control (processor, &infoLabel, "", ControlType::None, 0.1)
{
    control.wheelFactor = 0.158f;
    control.onValueChange = [this]
    {
        if ((double) value.getValue() != control.getValue())
            value = control.getValue();
    };
    // Triggers lookAndFeelChanged at once, which gives the number the current skin's colour.
    setLookAndFeel (&processor.lookAndFeel);
    addAndMakeVisible (control);
}

void PrefPropertyTextSlider::refreshFromValue()
{
    control.setValue ((double) value.getValue(), juce::dontSendNotification);
}

void PrefPropertyTextSlider::lookAndFeelChanged()
{
    control.setColour (juce::Slider::textBoxTextColourId, skins.getCurrentSkin().mainColor);
}

void PrefPropertyTextSlider::layoutControl (juce::Rectangle<int> controlArea)
{
    controlArea.setWidth (juce::roundToInt ((float) controlArea.getWidth() * controlShare));
    control.setBounds (controlArea);
}
