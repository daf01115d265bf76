// The browser panel's two tabs, "KITS / PATTS" and "SAMPLES". The active tab is kept in
// "guiBrowserActiveTab" (first time: the preference "BrowserDefaultTab"), so it survives
// closing and reopening the editor. Message thread only; no timers.
#pragma once

#include "gui/browser/Browser.h"

class BrowserTabs final : public juce::TabbedComponent
{
public:
    BrowserTabs (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, BrowserIcons& icons);
    ~BrowserTabs() override;

    Browser* getBrowser (int type) const    { return dynamic_cast<Browser*> (getTabContentComponent (type)); }
    void currentTabChanged (int newIndex, const juce::String& name) override;

private:
    juce::ValueTree appState;
    bool building = true;
};
