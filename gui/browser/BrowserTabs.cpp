/*
 * Creates the two browsers, chooses the starting tab, and afterwards writes a tab switch to the
 * shared state and refreshes the selection of the browser that came up. The start index is read
 * before the tabs are added.
 */
#include "gui/browser/BrowserTabs.h"

#include "core/RimbaltoAudioProcessor.h"

BrowserTabs::BrowserTabs (RimbaltoAudioProcessor& p, InfoLabel& infoLabel, BrowserIcons& icons)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), appState (p.settings.getAppState())
{
    setLookAndFeel (&p.lookAndFeel);
    const int startTab = appState.hasProperty (StateIds::guiBrowserActiveTab)
                           ? (int) appState.getProperty (StateIds::guiBrowserActiveTab)
                           : (int) p.settings.getPrefTree().getProperty (StateIds::BrowserDefaultTab, 0);
    addTab ("KITS / PATTS", juce::Colours::transparentBlack, new Browser (p, infoLabel, 0, icons), true);
    addTab ("SAMPLES", juce::Colours::transparentBlack, new Browser (p, infoLabel, 1, icons), true);
    // Adding the first tab already selects it; until this point currentTabChanged ignores that, so
    // the stored index is not overwritten.
    building = false;
    // The clamp turns a stored 5 into 1.
    setCurrentTabIndex (juce::jlimit (0, 1, startTab));
}

BrowserTabs::~BrowserTabs()
{
    clearTabs();
    setLookAndFeel (nullptr);
}

void BrowserTabs::currentTabChanged (int newIndex, const juce::String&)
{
    if (building)
        return;
    appState.setProperty (StateIds::guiBrowserActiveTab, newIndex, nullptr);
    if (auto* browser = getBrowser (newIndex))
        browser->updateSelection (false, false);
}
