// Pad sequence: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class PadSeqComp final : public PlaceholderComp
{
public:
    PadSeqComp (RimbaltoAudioProcessor& processor, InfoLabel&)
        : PlaceholderComp (processor, "Pad sequence") {}
};
