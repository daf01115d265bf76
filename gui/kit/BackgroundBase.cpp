#include "gui/kit/BackgroundBase.h"
#include "core/RimbaltoAudioProcessor.h"

BackgroundBase::BackgroundBase (RimbaltoAudioProcessor& p)
    : skinManager (p.skinManager)
{
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&p.lookAndFeel);
}

BackgroundBase::~BackgroundBase()
{
    setLookAndFeel (nullptr);
}

void BackgroundBase::lookAndFeelChanged()
{
    updateColour();
    resized();
    repaint();
}

void BackgroundBase::resized()
{
    gradient = juce::ColourGradient::vertical (backgroundColour.brighter (0.1f), 0.0f,
                                               backgroundColour.darker (0.1f), (float) getHeight());
}

void BackgroundBase::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (bounds.getX() + 0.25f, bounds.getY() + 0.25f, juce::jmax (0.0f, bounds.getWidth() - 0.5f),
                            juce::jmax (0.0f, bounds.getHeight() - 0.5f), 3.0f);
}
