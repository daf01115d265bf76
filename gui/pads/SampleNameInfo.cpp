/*
 * Shows a name, puts the longer text in its place while hovered, and hands a double-click to the
 * browser through properties of the state tree. The mouse handlers read the texts that setSample
 * stored.
 */
#include "gui/pads/SampleNameInfo.h"

#include "core/StateIds.h"

SampleNameInfo::SampleNameInfo (juce::ValueTree& state)
    : appState (state)
{
    // Otherwise the label would take the mouse and the handlers of this component would not run.
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centredRight);
    label.getProperties().set ("fontSizeMod", 1.1);
    addAndMakeVisible (label);
    setTooltip ("Double-click to locate sample file in Browser");
}

void SampleNameInfo::setSample (const juce::String& name, const juce::String& format, const juce::String& path)
{
    fileName = name;
    description = format;
    filePath = path;
    // The pointer may already be inside when the texts change, and no new mouseEnter would follow.
    label.setText (isMouseOver() ? description + fileName : fileName, juce::dontSendNotification);
}

void SampleNameInfo::mouseEnter (const juce::MouseEvent&)
{
    label.setText (description + fileName, juce::dontSendNotification);
}

void SampleNameInfo::mouseExit (const juce::MouseEvent&)
{
    label.setText (fileName, juce::dontSendNotification);
}

void SampleNameInfo::mouseDoubleClick (const juce::MouseEvent&)
{
    if (filePath.isEmpty())
        return;

    // Setting a property to the value it already has notifies no listener, hence the comparison
    // below.
    const auto current = appState.getProperty (StateIds::guiFileToSelectInBrowser).toString();
    appState.setProperty (StateIds::guiBrowserActive, true, nullptr);
    appState.setProperty (StateIds::guiBrowserActiveTab, 1, nullptr);

    // The browser must react even when it was asked for this file before.
    if (current == filePath)
        appState.sendPropertyChangeMessage (StateIds::guiFileToSelectInBrowser);
    else
        appState.setProperty (StateIds::guiFileToSelectInBrowser, filePath, nullptr);
}

void SampleNameInfo::resized()
{
    label.setBounds (getLocalBounds());
}
