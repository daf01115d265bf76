// The product logo in the editor header, a button (it opens the maker menu): one white SVG
// recoloured in the skin's mainColor, softened to 75 % while hovered, pressed or on.
// Message thread only; no timers.
#pragma once

#include "gui/kit/SvgButton.h"

class RimbaltoLogoButton : public SvgButton
{
public:
    RimbaltoLogoButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* controlName, int controlType);

    void updateImages() override;
};
