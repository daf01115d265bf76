/*
 * Paints the panel background, lets the tabs fill it, and passes two outside events on: a change
 * of visibility goes to the current tab's browser, a change of the stored tab index to the tab
 * bar. The icons must exist before the tabs, which take a reference to them.
 */
#include "gui/browser/BrowserComp.h"

#include "core/RimbaltoAudioProcessor.h"

BrowserComp::BrowserComp (RimbaltoAudioProcessor& p, InfoLabel& infoLabel)
    : icons (p), tabs (p, infoLabel, icons), appState (p.settings.getAppState())
{
    setName ("Browser");
    addAndMakeVisible (tabs);
    appState.addListener (this);
}

BrowserComp::~BrowserComp()
{
    appState.removeListener (this);
}

void BrowserComp::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
}

void BrowserComp::resized()
{
    tabs.setTabBarDepth (juce::roundToInt (0.04f * (float) getHeight()));
    tabs.setBounds (getLocalBounds());
}

void BrowserComp::visibilityChanged()
{
    // The editor shows and hides the panel, not its tabs: their own visibility stays.
    if (auto* browser = tabs.getBrowser (tabs.getCurrentTabIndex()))
        browser->panelShownOrHidden();
}

void BrowserComp::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree == appState && key == StateIds::guiBrowserActiveTab)
    {
        const int index = juce::jlimit (0, 1, (int) appState.getProperty (key, 0));
        // A tab switch made in the tabs writes this property itself, so the index is already
        // current here and the test ends the round trip.
        if (index != tabs.getCurrentTabIndex())
            tabs.setCurrentTabIndex (index, true);
    }
}
