// Compressor: a panel of the editor that still shows only its name while its controls are
// being built. Message thread only; no timers.
#pragma once

#include "gui/kit/PlaceholderComp.h"

class InfoLabel;

class CompressorComp final : public PlaceholderComp
{
public:
    CompressorComp (RimbaltoAudioProcessor& processor, InfoLabel&, int)
        : PlaceholderComp (processor, "Compressor") {}
};
