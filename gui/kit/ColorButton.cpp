/*
 * Stores one colour in the button and publishes it under both fill colour ids, which paintButton
 * reads back by toggle state. Painting settles fill and outline first and lays the text over them
 * last.
 */
#include "gui/kit/ColorButton.h"
#include "core/RimbaltoAudioProcessor.h"

ColorButton::ColorButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const juce::String& buttonText)
    : TextButton (p, infoLine, buttonText)
{
}

void ColorButton::setAccentColour (juce::Colour newColour)
{
    colour = newColour;
    setColour (juce::TextButton::buttonColourId, newColour);
    setColour (juce::TextButton::buttonOnColourId, newColour);
    repaint();
}

void ColorButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto fill = findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    auto outline = findColour (juce::TextButton::textColourOffId).withAlpha (0.5f);

    // The outline follows the theme: a brighter fill in a light one, a darker fill in a dark one.
    if (highlighted || getToggleState())
        outline = processor.skinManager.getCurrentSkin().lightTheme ? fill.brighter (1.0f) : fill.darker (1.0f);

    // Tested last, so a disabled button loses its fill even when it is on.
    if (! isEnabled())
    {
        fill = juce::Colours::transparentBlack;
        outline = findColour (juce::TextButton::textColourOffId).withAlpha (0.3f);
    }

    const auto bounds = getLocalBounds().toFloat();
    // The half-pixel inset keeps the 1-pixel stroke inside the bounds: a width of 40 gives a
    // 39-wide box from 0.5.
    const juce::Rectangle<float> r (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                    juce::jmax (0.0f, bounds.getWidth() - 1.0f), juce::jmax (0.0f, bounds.getHeight() - 1.0f));
    g.setColour (fill);
    g.fillRoundedRectangle (r, 2.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 2.0f, 1.0f);

    drawButtonText (g, *this, highlighted, down);
}
