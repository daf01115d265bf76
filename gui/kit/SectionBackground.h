// The background of an effect section: BackgroundBase in the skin's sectionBackground.
// Message thread only; no timers.
#pragma once

#include "gui/kit/BackgroundBase.h"

class SectionBackground : public BackgroundBase
{
public:
    explicit SectionBackground (RimbaltoAudioProcessor& processor);
    void updateColour() override;
};
