// The "MIXER" tab: the bar (wide/narrow strips, follow the pad grid's group, show the buses), a
// horizontally scrolling row of the 64 pad strips (16 per view width in wide mode, 32 in
// narrow), and the optional bus section on the right. It keeps the layout mode and one stored
// scroll position: a layout change scales it (900 -> 450), a bus toggle takes it from the
// viewport, and every layout (also on resize) scrolls back to it. Sync follows
// "guiActivePadsLayout". The strips' and buses' meter polls run only while the tab is showing.
// Message thread only.
#pragma once

#include "gui/kit/GradientLine.h"
#include "gui/mixer/BusesMixerComp.h"
#include "gui/mixer/MixerControls.h"
#include "gui/mixer/PadsMixerComp.h"

class InfoLabel;

class MixerViewComp final : public juce::Component,
                            private juce::ValueTree::Listener
{
public:
    MixerViewComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~MixerViewComp() override;

    void updateLayout();
    void syncToPadsGroupView();
    // The proportion of the scroll range that shows pad group g first (wide or narrow, with or
    // without the bus section).
    static double syncProportion (int group, bool narrow, bool showBuses);

    int getLayoutMode() const noexcept             { return layoutMode; }
    int getStoredViewPosition() const noexcept     { return storedViewPosition; }
    juce::Viewport& getViewport() noexcept         { return viewport; }
    PadsMixerComp& getPadsMixer() noexcept         { return padsMixer; }
    BusesMixerComp& getBusesMixer() noexcept       { return busesMixer; }
    MixerControls& getControls() noexcept          { return controls; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override              { updatePolling(); }
    void parentHierarchyChanged() override         { updatePolling(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void updatePolling();

    juce::ValueTree appState, prefTree;
    MixerControls controls;
    PadsMixerComp padsMixer;
    BusesMixerComp busesMixer;
    juce::Viewport viewport;
    GradientLine gradientLine;
    int layoutMode = 0;
    int storedViewPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerViewComp)
};
