/*
 * Builds the four preference pages as tabs and keeps the index of the open one in the app state.
 * The building flag is set during construction and again during destruction, so tab changes the
 * component causes itself are not stored. The typed getters depend on the order in which the
 * constructor adds the pages.
 */
#include "gui/editor/PreferencesTabsComp.h"
#include "gui/editor/PreferencesUITab.h"
#include "gui/editor/PreferencesAudioTab.h"
#include "gui/editor/PreferencesMidiTab.h"
#include "gui/editor/PreferencesMiscTab.h"
#include "core/RimbaltoAudioProcessor.h"

PreferencesTabsComp::PreferencesTabsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      appState (processor.getAppState())
{
    setLookAndFeel (&processor.lookAndFeel);
    const int openTab = (int) appState.getProperty (StateIds::guiActivePreferencesTab, 0);

    const auto tabColour = juce::Colours::transparentBlack;
    // The last argument hands the page to the tabbed component, which deletes it in clearTabs. The
    // order here fixes the indexes 0 to 3 that the getters and the clamp below use.
    addTab ("UI", tabColour, new PreferencesUITab (processor, infoLabel), true);
    addTab ("AUDIO", tabColour, new PreferencesAudioTab (processor, infoLabel), true);
    addTab ("MIDI", tabColour, new PreferencesMidiTab (processor, infoLabel), true);
    addTab ("MISC", tabColour, new PreferencesMiscTab (processor, infoLabel), true);

    // A stored index out of range is clamped: 7 opens tab 3 and -1 opens tab 0.
    setCurrentTabIndex (juce::jlimit (0, 3, openTab), false);
    building = false;
}

PreferencesTabsComp::~PreferencesTabsComp()
{
    building = true;   // removing the tabs is no choice of the user's
    clearTabs();
    setLookAndFeel (nullptr);
}

// The first tab added becomes current by itself; that must not overwrite the remembered tab.
void PreferencesTabsComp::currentTabChanged (int newCurrentTabIndex, const juce::String&)
{
    // JUCE reports -1 when no tab is current.
    if (! building && newCurrentTabIndex >= 0)
        appState.setProperty (StateIds::guiActivePreferencesTab, newCurrentTabIndex, nullptr);
}

PreferencesUITab& PreferencesTabsComp::getUITab() const        { return *dynamic_cast<PreferencesUITab*> (getTabContentComponent (0)); }
PreferencesAudioTab& PreferencesTabsComp::getAudioTab() const  { return *dynamic_cast<PreferencesAudioTab*> (getTabContentComponent (1)); }
PreferencesMidiTab& PreferencesTabsComp::getMidiTab() const    { return *dynamic_cast<PreferencesMidiTab*> (getTabContentComponent (2)); }
PreferencesMiscTab& PreferencesTabsComp::getMiscTab() const    { return *dynamic_cast<PreferencesMiscTab*> (getTabContentComponent (3)); }
