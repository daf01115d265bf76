// The delay panel of a send strip: the tempo-sync switch and one "Time" knob (the synced note
// division while "DelaySyncIsOn" is on, the free time in seconds while off), feedback, low-pass,
// high-pass and volume, bound to one send's parameters. A press on a knob while the send is off
// (the strip greys the panel) switches the send on. Message thread only; no timers.
#pragma once

#include <array>
#include "gui/kit/KnobMainComp.h"
#include "gui/kit/SvgButton.h"

class RimbaltoAudioProcessor;
class SendProcessor;
class InfoLabel;

class DelayComp final : public juce::Component
{
public:
    DelayComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int sendIndex);
    ~DelayComp() override;

    void attachToSend();

    SvgButton& getSyncSwitch() noexcept          { return syncSwitch; }
    KnobMainComp& getKnob (int i) noexcept       { return *knobs[(size_t) i]; }   // table order
    KnobMainComp& getSyncedTimeKnob() noexcept   { return *knobs[0]; }
    KnobMainComp& getFreeTimeKnob() noexcept     { return *knobs[1]; }

    void lookAndFeelChanged() override;
    void resized() override;

private:
    void updateTimeKnobs();

    SkinManager& skins;
    juce::AudioProcessorValueTreeState& mainParameters;
    const int sendIndex;
    SendProcessor& send;
    const int controlType;
    SvgButton syncSwitch;
    std::array<std::unique_ptr<KnobMainComp>, 6> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayComp)
};
