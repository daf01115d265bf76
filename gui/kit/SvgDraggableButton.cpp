/*
 * Runs the normal button handling first, then passes the event on with its position still relative
 * to this button.
 */
#include "gui/kit/SvgDraggableButton.h"

void SvgDraggableButton::mouseDown (const juce::MouseEvent& e)
{
    SvgButton::mouseDown (e);
    if (e.mods.isLeftButtonDown())
        if (auto* parent = getParentComponent())
            parent->mouseDown (e);
}

void SvgDraggableButton::mouseUp (const juce::MouseEvent& e)
{
    SvgButton::mouseUp (e);
    if (auto* parent = getParentComponent())
        parent->mouseUp (e);
}
