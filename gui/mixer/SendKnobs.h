// What the delay and reverb panels share: the table of a panel's knobs (caption, key, info text,
// reset value), building them (info line on change, "SendIsOn" as the key a press on a greyed
// knob switches on, size factor 0.9) and binding them to one send's parameters.
// Message thread only.
#pragma once

#include <array>
#include <memory>
#include "gui/kit/KnobMainComp.h"
#include "mixer/SendProcessor.h"

struct SendKnobSpec
{
    const char* caption;
    const char* key;
    const char* infoFunction;
    float resetValue;
};

void makeSendKnobs (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int controlType,
                    const std::array<SendKnobSpec, 6>& specs, std::array<std::unique_ptr<KnobMainComp>, 6>& knobs,
                    juce::Component& panel);

void attachSendKnobs (SendProcessor& send, const std::array<SendKnobSpec, 6>& specs,
                      std::array<std::unique_ptr<KnobMainComp>, 6>& knobs);
