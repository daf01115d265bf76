// The mixer's narrow bar of four toggles: wide strips, narrow strips (radio pair writing
// "guiActiveMixerLayout"), follow the pad grid's group ("guiMixerSyncPadsView") and show the
// buses ("guiMixerViewBuses"). The two preferences are written excluding its own listener; it
// follows them, and the layout, when others change them. Message thread only; no timers.
#pragma once

#include "gui/editor/MainControlsComp.h"
#include "gui/kit/SvgButton.h"

class MixerControls final : public juce::Component,
                            private juce::ValueTree::Listener
{
public:
    MixerControls (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~MixerControls() override;

    void resized() override;

    SvgButton& getWideButton() noexcept      { return wide; }
    SvgButton& getNarrowButton() noexcept    { return narrow; }
    SvgButton& getSyncButton() noexcept      { return sync; }
    SvgButton& getBusesButton() noexcept     { return buses; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree appState, prefTree;
    BarBackground background;
    SvgButton wide, narrow, sync, buses;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerControls)
};
