/*
 * Paints a vertical black gradient that ends at the component's height, which is why each resize
 * rebuilds it.
 */
#include "gui/kit/GradientLine.h"

GradientLine::GradientLine()
{
    setInterceptsMouseClicks (false, false);
    // The height is still 0 here; resized() sets the real end point.
    updateGradient();
}

void GradientLine::updateGradient()
{
    gradient = juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.5f), 0.0f,
                                               juce::Colours::black.withAlpha (0.05f), (float) getHeight());
}

void GradientLine::resized()             { updateGradient(); }
void GradientLine::lookAndFeelChanged()  { updateGradient(); }

void GradientLine::paint (juce::Graphics& g)
{
    g.setGradientFill (gradient);
    g.fillRect (getLocalBounds());
}
