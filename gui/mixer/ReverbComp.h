// The reverb panel of a send strip: predelay, size, damping, width, low-pass and volume knobs
// bound to one send's parameters. A press on a knob while the send is off (the strip greys the
// panel) switches the send on. Message thread only; no timers.
#pragma once

#include <array>
#include "gui/kit/KnobMainComp.h"

class RimbaltoAudioProcessor;
class SendProcessor;
class InfoLabel;

class ReverbComp final : public juce::Component
{
public:
    ReverbComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int sendIndex);
    ~ReverbComp() override;

    void attachToSend();
    KnobMainComp& getKnob (int i) noexcept   { return *knobs[(size_t) i]; }   // table order

    void resized() override;

private:
    SendProcessor& send;
    std::array<std::unique_ptr<KnobMainComp>, 6> knobs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbComp)
};
