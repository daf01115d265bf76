/*
 * Copies the current skin's header colour into backgroundColour at construction and at each
 * updateColour().
 */
#include "gui/kit/HeaderBackground.h"
#include "gui/kit/SkinManager.h"

HeaderBackground::HeaderBackground (RimbaltoAudioProcessor& p)
    : BackgroundBase (p)
{
    updateColour();
}

void HeaderBackground::updateColour()
{
    backgroundColour = skinManager.getCurrentSkin().headerBackground;
}
