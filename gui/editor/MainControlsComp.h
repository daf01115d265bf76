// Pad page control bar: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class MainControlsComp final : public PlaceholderComp
{
public:
    MainControlsComp (RimbaltoAudioProcessor& processor, InfoLabel&)
        : PlaceholderComp (processor, "Pad page control bar") {}
};
