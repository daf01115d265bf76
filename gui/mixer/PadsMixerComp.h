// The row of 64 pad strips inside the mixer's scrolling viewport, and the 20 ms poll that
// repaints their meters. The poll runs only while the row is showing (the owner switches it
// with setPolling) and repaints only meters whose source reported audio. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <memory>
#include <vector>
#include "gui/mixer/PadMixerSlotComp.h"

class PadsMixerComp final : public juce::Component,
                            private TickTimer
{
public:
    PadsMixerComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel);
    ~PadsMixerComp() override;

    void setPolling (bool shouldPoll);
    bool isPolling() const noexcept { return isTimerRunning(); }
    // One poll step (what the timer runs); returns the number of meters repainted.
    int pollMeters();

    int getNumStrips() const noexcept                    { return (int) strips.size(); }
    PadMixerSlotComp& getStrip (int index)               { return *strips[(size_t) index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override   { pollMeters(); }

    std::vector<std::unique_ptr<PadMixerSlotComp>> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadsMixerComp)
};
