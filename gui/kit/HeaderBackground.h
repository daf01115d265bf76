// The background of an editor header: BackgroundBase in the skin's headerBackground.
// Message thread only; no timers.
#pragma once

#include "gui/kit/BackgroundBase.h"

class HeaderBackground : public BackgroundBase
{
public:
    explicit HeaderBackground (RimbaltoAudioProcessor& processor);
    void updateColour() override;
};
