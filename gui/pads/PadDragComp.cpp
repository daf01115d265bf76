/*
 * Paints a rounded rectangle in the skin's active pad colour and lets mouse clicks pass through
 * it.
 */
#include "gui/pads/PadDragComp.h"
#include "gui/kit/SkinManager.h"

PadDragComp::PadDragComp (SkinManager& skinManager) : skins (skinManager)
{
    setInterceptsMouseClicks (false, false);
}

void PadDragComp::paint (juce::Graphics& g)
{
    g.setColour (skins.getCurrentSkin().padActiveColor);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 0.05f * (float) getWidth());
}
