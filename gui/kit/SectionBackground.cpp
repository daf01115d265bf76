/*
 * Takes the background colour from the current skin, at construction and on each updateColour().
 */
#include "gui/kit/SectionBackground.h"
#include "gui/kit/SkinManager.h"

SectionBackground::SectionBackground (RimbaltoAudioProcessor& p)
    : BackgroundBase (p)
{
    updateColour();
}

void SectionBackground::updateColour()
{
    backgroundColour = skinManager.getCurrentSkin().sectionBackground;
}
