/*
 * Works out one centred rectangle from the current bounds at each paint and fills it with a colour
 * cached at the last look-and-feel change.
 */
#include "gui/mixer/DividerLine.h"

DividerLine::DividerLine (float share, int lineThickness)
    : lengthShare (share), thickness (lineThickness)
{
    setInterceptsMouseClicks (false, false);
    lookAndFeelChanged();
}

void DividerLine::lookAndFeelChanged()
{
    colour = findColour (juce::Label::textColourId).withAlpha (0.2f);
    repaint();
}

juce::Rectangle<int> DividerLine::getLineBounds() const
{
    const auto bounds = getLocalBounds();
    // A square counts as horizontal. Bounds of 200 by 10 with share 0.9 and thickness 3 give a
    // line of 180 by 3; the thickness is cut to the bounds.
    if (bounds.getWidth() >= bounds.getHeight())
    {
        const int length = juce::roundToInt (lengthShare * (float) bounds.getWidth());
        return juce::Rectangle<int> (length, juce::jmin (thickness, bounds.getHeight())).withCentre (bounds.getCentre());
    }
    const int length = juce::roundToInt (lengthShare * (float) bounds.getHeight());
    return juce::Rectangle<int> (juce::jmin (thickness, bounds.getWidth()), length).withCentre (bounds.getCentre());
}

void DividerLine::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRect (getLineBounds());
}
