/*
 * Hands its icon kind to SvgButton and has its images drawn from the skin's icon set.
 */
#include "gui/sequencer/SeqRowMiniButton.h"
#include "core/RimbaltoAudioProcessor.h"

SeqRowMiniButton::SeqRowMiniButton (RimbaltoAudioProcessor& p, InfoLabel* info, const char* name, int kind)
    : SvgButton (p, info, name, 0, kind, true)
{
    getProperties().set ("hideBackground", false);
    outlineAlphas = { 0.2f, 0.2f, 0.1f };
    // Called here because a base-class constructor cannot reach this override.
    updateImages();
}

void SeqRowMiniButton::updateImages()
{
    useSkinIconSet();
}
