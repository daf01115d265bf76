// The tabs under the pad page: "PAD LAYERS", "PAD SEQ", "MIXER", "SLICER" and "SENDS / MASTER",
// tab bar at the bottom edge. The open tab is "guiActiveBottomTab" in "AppState" both ways: a tab
// click writes it, and the pad page turns a write from anywhere into a tab change. Each tab owns
// its page. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class Settings;
class InfoLabel;

class BottomTabsComp final : public juce::TabbedComponent
{
public:
    static constexpr int numTabs = 5;

    BottomTabsComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

private:
    Settings& settings;
    bool building = true;
};
