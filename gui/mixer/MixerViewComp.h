// Mixer: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class MixerViewComp final : public PlaceholderComp
{
public:
    MixerViewComp (RimbaltoAudioProcessor& processor, InfoLabel&)
        : PlaceholderComp (processor, "Mixer") {}
};
