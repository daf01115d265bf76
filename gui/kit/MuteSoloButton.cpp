/*
 * Makes an icon button toggle and loads its skin icons; the constructor does this because the base
 * constructor cannot reach this override.
 */
#include "gui/kit/MuteSoloButton.h"
#include "core/RimbaltoAudioProcessor.h"

MuteSoloButton::MuteSoloButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* controlName, int type, int kind)
    : SvgButton (p, infoLine, controlName, type, kind, true)
{
    getProperties().set ("hideBackground", false);
    setClickingTogglesState (true);
    updateImages();
}

void MuteSoloButton::updateImages()
{
    useSkinIconSet();
}
