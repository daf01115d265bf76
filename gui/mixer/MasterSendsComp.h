// Sends / Master: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class MasterSendsComp final : public PlaceholderComp
{
public:
    MasterSendsComp (RimbaltoAudioProcessor& processor, InfoLabel&)
        : PlaceholderComp (processor, "Sends / Master") {}
};
