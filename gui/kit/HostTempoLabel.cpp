/*
 * Mirrors one property of a value tree in a child label: the constructor writes the first text,
 * then the tree listener rewrites it on each change.
 */
#include "gui/kit/HostTempoLabel.h"
#include "core/StateIds.h"

HostTempoLabel::HostTempoLabel (juce::ValueTree state)
    : appState (std::move (state))
{
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    updateText();
    appState.addListener (this);
}

HostTempoLabel::~HostTempoLabel()
{
    appState.removeListener (this);
}

void HostTempoLabel::updateText()
{
    // Until the property exists the label reads "Host: 120.00".
    const double bpm = appState.getProperty (StateIds::stateHostBpm, 120.0);
    label.setText ("Host: " + juce::String (bpm, 2), juce::dontSendNotification);
}

void HostTempoLabel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees reach this listener too, so the tree is compared as well as the key.
    if (tree == appState && property == StateIds::stateHostBpm)
        updateText();
}

void HostTempoLabel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void HostTempoLabel::resized()
{
    label.setBounds (getLocalBounds());
}
