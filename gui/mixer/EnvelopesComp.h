// Envelopes: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class EnvelopesComp final : public PlaceholderComp
{
public:
    EnvelopesComp (RimbaltoAudioProcessor& processor, InfoLabel&)
        : PlaceholderComp (processor, "Envelopes") {}
};
