/*
 * Fills one translucent strip at the left edge of its own bounds.
 */
#include "gui/pads/MarkerLine.h"

namespace tavi
{

MarkerLine::MarkerLine (juce::Colour c) : colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void MarkerLine::paint (juce::Graphics& g)
{
    const float height = (float) getHeight();
    // At inset 0.02 a weak line covers 94.8% of the height, a strong one 96%.
    const float lineInset = strong ? inset : 1.3f * inset;
    g.setColour (colour.withAlpha (strong ? 0.6f : 0.4f));
    g.fillRect (0.0f, lineInset * height, strong ? 1.0f : 0.6f, (1.0f - 2.0f * lineInset) * height);
}

} // namespace tavi
