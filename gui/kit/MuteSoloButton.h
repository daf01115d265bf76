// The mute (icon kind 1) or solo (icon kind 2) button of pads, layers and mixer strips: an icon
// button whose five images are copies of the current skin's mute or solo icon set, so they follow
// the skin's mute and solo colours. Clicking toggles it; owners bind it to a parameter.
// Message thread only; no timers.
#pragma once

#include "gui/kit/SvgButton.h"

class MuteSoloButton final : public SvgButton
{
public:
    static constexpr int muteKind = 1;
    static constexpr int soloKind = 2;

    MuteSoloButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* controlName, int controlType,
                    int iconKind);

    void updateImages() override;
};
