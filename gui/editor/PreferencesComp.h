// The preferences window: a panel docked over the right quarter of the editor's page area in
// place of the browser, holding the tabs "UI", "AUDIO", "MIDI" and "MISC". Every change is
// written at once (no OK or Cancel), and changes made elsewhere show in the open window. The
// header's preferences button shows and hides it. Message thread only; no timers.
#pragma once

#include "gui/editor/PreferencesTabsComp.h"

class PreferencesComp final : public juce::Component
{
public:
    PreferencesComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void paint (juce::Graphics& g) override;
    void resized() override;

    PreferencesTabsComp tabs;
};
