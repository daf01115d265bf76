/*
 * Paints the button by hand, settling its colours in layers: the slice state sets the accents,
 * being pressed overrides them, and being disabled comes last. The toggle state affects just the
 * fill.
 */
#include "gui/pads/SliceButton.h"
#include "gui/kit/TextButton.h"

#include "gui/kit/ControlType.h"

SliceButton::SliceButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel)
    : TextButton (processor, infoLabel, "IsSlice", 16, "SLICE")
{
}

void SliceButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const bool slice = isSlice();
    auto base = findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    auto outline = findColour (juce::TextButton::textColourOffId).withAlpha (0.5f);
    if (slice)
        outline = findColour (juce::TextButton::buttonOnColourId);
    if (down)
    {
        base = findColour (juce::TextButton::buttonOnColourId);
        outline = findColour (juce::TextButton::textColourOnId);
    }
    if (! isEnabled())
    {
        base = juce::Colours::transparentBlack;
        outline = findColour (juce::TextButton::textColourOffId).withAlpha (0.3f);
    }

    // Half a pixel in and one pixel smaller, the 1-pixel outline falls on whole pixels inside the
    // bounds: a 40 by 20 button gives 39 by 19 from (0.5, 0.5).
    auto r = getLocalBounds().toFloat().translated (0.5f, 0.5f);
    r.setSize (juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f));
    g.setColour (base);
    g.fillRoundedRectangle (r, 2.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 2.0f, 1.0f);

    auto textColour = findColour (slice ? juce::TextButton::buttonOnColourId : juce::TextButton::textColourOffId);
    if (isEnabled() && down)
        textColour = findColour (juce::TextButton::buttonColourId);
    // A disabled slice keeps its accent in the text, faded, although its outline has lost it.
    if (! isEnabled())
        textColour = textColour.withAlpha (0.8f);

    auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    g.setFont (font);
    g.setColour (textColour);
    ::TextButton::drawFittedLabel (g, *this, 2);
}
