// The kits tab's option strip: three toggles that decide what a kit load takes over besides the
// pads: the sequencer state ("KitLoadSeqState"), the trigger map ("KitLoadTriggerMap") and the
// CC map ("KitLoadCCMap"). Message thread only; no timers.
#pragma once

#include "gui/kit/SvgButton.h"

class KitLoadFilterComp final : public juce::Component
{
public:
    KitLoadFilterComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);

    void paint (juce::Graphics&) override;
    void resized() override;

    SvgButton seqStateButton, triggerMapButton, ccMapButton;

private:
    SkinManager& skins;
    juce::ValueTree prefTree;
};
