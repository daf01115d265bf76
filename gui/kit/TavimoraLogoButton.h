// The maker's icon in the editor header, a button: its own drawn colours, one pair of icons
// (idle, hovered) for dark skins and one for light skins. Message thread only; no timers.
#pragma once

#include "gui/kit/SvgButton.h"

class TavimoraLogoButton : public SvgButton
{
public:
    TavimoraLogoButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* controlName, int controlType);

    void updateImages() override;
};
