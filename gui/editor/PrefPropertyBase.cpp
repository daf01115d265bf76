/*
 * Ties a label and a derived class's control to one juce::Value and splits the row's width between
 * them.
 */
#include "gui/editor/PrefPropertyBase.h"
#include "core/RimbaltoAudioProcessor.h"

PrefPropertyBase::PrefPropertyBase (RimbaltoAudioProcessor& processor, float share)
    : skins (processor.skinManager), labelShare (share)
{
    label.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (label);
    value.addListener (this);
}

PrefPropertyBase::~PrefPropertyBase()
{
    value.removeListener (this);
}

// Ends in the derived class's refreshFromValue, so call it only on a fully constructed row.
void PrefPropertyBase::bind (juce::Value source, const juce::String& labelText)
{
    label.setText (labelText, juce::dontSendNotification);
    value.referTo (source);
    refreshFromValue();
}

void PrefPropertyBase::resized()
{
    area = getLocalBounds();
    // A row 300 wide with share 0.6 gives the label 180 and the control 120.
    const int labelWidth = juce::jmin (area.getWidth(), juce::roundToInt ((float) getWidth() * labelShare));
    label.setBounds (area.removeFromLeft (labelWidth));
    layoutControl (area);
}
