// The layer page's mixer view: 16 fixed columns, one LayerMixerSlotComp per layer of the active
// pad (fader and meter), in the same column grid as the velocity view, with "MIXER" written
// upwards at the left. Its 20 ms timer polls the slots' meters only while the view is showing.
// Message thread only.
#pragma once

#include "core/TickTimer.h"
#include "gui/pads/LayerMixerSlotComp.h"

class LayerMixerComp final : public juce::Component, private TickTimer
{
public:
    LayerMixerComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~LayerMixerComp() override;

    LayerMixerSlotComp& getSlot (int index) { return *slots[(size_t) index]; }
    void setPadIndex (int index) noexcept   { padIndex = index; }

    // One meter poll (what the timer does while the view shows); the number of meters repainted.
    int pollMeters();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    RimbaltoAudioProcessor& processor;
    juce::Label title;
    std::vector<std::unique_ptr<LayerMixerSlotComp>> slots;
    int padIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerMixerComp)
};
