// The small icon button of a sequencer pad row (mute, solo and the row actions): its five images
// come from the skin's icon set of its kind (3 mute … 13 move down), so they follow the skin. Its
// outline is fainter than other buttons' (text colour at 0.2, disabled 0.1), so the row's
// buttons stay quiet beside its name. Message thread only; no timers.
#pragma once

#include "gui/kit/SvgButton.h"

class SeqRowMiniButton final : public SvgButton
{
public:
    SeqRowMiniButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* name, int iconKind);
    void updateImages() override;
};
