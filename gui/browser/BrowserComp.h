// The browser side panel docked over the right quarter of the page area while
// "guiBrowserActive" is on: the two browser tabs and the file-type icons they draw. Follows
// "guiBrowserActiveTab". Shown or hidden, it tells its current tab (which stops an audition and,
// when shown, gives its file list the keys). Message thread only; no timers of its own.
#pragma once

#include "gui/browser/BrowserIcons.h"
#include "gui/browser/BrowserTabs.h"

class InfoLabel;

class BrowserComp final : public juce::Component,
                          private juce::ValueTree::Listener
{
public:
    BrowserComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~BrowserComp() override;

    BrowserTabs& getTabs() noexcept         { return tabs; }
    BrowserIcons& getIcons() noexcept       { return icons; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    BrowserIcons icons;
    BrowserTabs tabs;
    juce::ValueTree appState;
};
