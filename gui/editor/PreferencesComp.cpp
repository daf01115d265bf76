/*
 * Paints a rounded background and gives the tabs the whole panel, with a tab bar of 4 percent of
 * its height, for example 32 pixels at 800.
 */
#include "gui/editor/PreferencesComp.h"
#include "core/RimbaltoAudioProcessor.h"

PreferencesComp::PreferencesComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel)
    : tabs (processor, infoLabel)
{
    setName ("Preferences");
    addAndMakeVisible (tabs);
    setOpaque (true);
}

void PreferencesComp::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
}

void PreferencesComp::resized()
{
    tabs.setTabBarDepth (juce::roundToInt ((float) getHeight() * 0.04f));
    tabs.setBounds (getLocalBounds());
}
