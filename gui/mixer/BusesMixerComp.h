// The five bus strips side by side (bus 1-4, then the master) with divider lines over a plain
// background, and the 20 ms poll of their meters, which runs only while the section is
// showing (its owner switches it with setPolling). Built selectable on the sends page, where a
// click on a strip chooses "guiActiveBus". Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <memory>
#include <vector>
#include "gui/mixer/BusMixerSlotComp.h"
#include "gui/mixer/DividerLine.h"
#include "gui/mixer/MixerBackground.h"

class BusesMixerComp final : public juce::Component,
                             private TickTimer
{
public:
    BusesMixerComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, bool selectable);
    ~BusesMixerComp() override;

    void setPolling (bool shouldPoll);
    bool isPolling() const noexcept { return isTimerRunning(); }
    int pollMeters();

    // Strip of bus index (0 the master, 1-4 the buses).
    BusMixerSlotComp& getStrip (int busIndex)   { return *strips[(size_t) juce::jlimit (0, 4, busIndex)]; }

    void resized() override;

private:
    void timerCallback() override   { pollMeters(); }

    MixerBackground background;
    DividerLine leftEdge { 0.9f, 3 }, rightEdge { 0.9f, 3 };
    std::array<std::unique_ptr<DividerLine>, 4> inner;
    std::vector<std::unique_ptr<BusMixerSlotComp>> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusesMixerComp)
};
