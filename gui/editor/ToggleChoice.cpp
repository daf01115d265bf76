/*
 * Keeps a button and a juce::Value in step: a click writes the button's state to the value, and a
 * change of the value is put on the button without a notification, so it does not come back as a
 * click.
 */
#include "gui/editor/ToggleChoice.h"
#include "core/RimbaltoAudioProcessor.h"

ToggleChoice::ToggleChoice (RimbaltoAudioProcessor& p, InfoLabel& info, const juce::String& text)
    : appState (p.appState), button (p, &info, juce::String())
{
    setLookAndFeel (&p.lookAndFeel);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    button.setClickingTogglesState (true);
    button.onClick = [this] { value = button.getToggleState(); };
    addAndMakeVisible (button);
    addAndMakeVisible (label);
    value.addListener (this);
}

ToggleChoice::~ToggleChoice()
{
    value.removeListener (this);
    setLookAndFeel (nullptr);
}

void ToggleChoice::setValueToReferTo (const juce::Value& v)
{
    value.referTo (v);
    button.setToggleState ((bool) value.getValue(), juce::dontSendNotification);
}

void ToggleChoice::valueChanged (juce::Value&)
{
    button.setToggleState ((bool) value.getValue(), juce::dontSendNotification);
}

void ToggleChoice::resized()
{
    auto area = getLocalBounds();
    // At a width of 200 and a divisor of 5 the button gets 40 and the label 160; a divisor below 1
    // counts as 1.
    button.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), getWidth() / juce::jmax (1, divisor))));
    label.setBounds (area);
}
