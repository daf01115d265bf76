// The tabs of the preferences window, "UI", "AUDIO", "MIDI" and "MISC", tab bar at the top. The
// open tab is "guiActivePreferencesTab" in "AppState", so the window reopens on it while the
// instrument stays loaded. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class InfoLabel;
class PreferencesUITab;
class PreferencesAudioTab;
class PreferencesMidiTab;
class PreferencesMiscTab;

class PreferencesTabsComp final : public juce::TabbedComponent
{
public:
    PreferencesTabsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PreferencesTabsComp() override;

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;

    PreferencesUITab& getUITab() const;
    PreferencesAudioTab& getAudioTab() const;
    PreferencesMidiTab& getMidiTab() const;
    PreferencesMiscTab& getMiscTab() const;

private:
    juce::ValueTree appState;
    bool building = true;
};
