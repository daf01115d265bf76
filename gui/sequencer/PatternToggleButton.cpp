/*
 * Passes mouse presses to the parent component and paints the button from its toggle state and its
 * "patternNotEmpty" property. Neither is changed here, so whoever sets the property must also see
 * to a repaint.
 */
#include "gui/sequencer/PatternToggleButton.h"

PatternToggleButton::PatternToggleButton (RimbaltoAudioProcessor& p, InfoLabel* info, const juce::String& text, int patternIndex)
    : TextButton (p, info, text), index (patternIndex)
{
    setTooltip ("Middle-click to clear pattern, Right-click to view menu");
}

void PatternToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // The event is passed on as it came, so its eventComponent is still this button and its
    // position is relative to it.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e);
}

// Left empty so that JUCE's own release handling, which would send a click, does not run.
void PatternToggleButton::mouseUp (const juce::MouseEvent&)
{
}

void PatternToggleButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const bool on = getToggleState();
    const bool notEmpty = (bool) getProperties()["patternNotEmpty"];
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    const auto accent = findColour (juce::TextButton::buttonOnColourId);
    const auto offText = findColour (juce::TextButton::textColourOffId);

    g.setColour (on ? accent : findColour (juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (notEmpty ? accent : offText.withAlpha (! on && over ? 0.3f : 0.5f));
    g.drawRoundedRectangle (bounds, 2.0f, 1.0f);

    juce::Colour text;
    // The first match wins: a disabled button is dimmed even when active, and the active one
    // ignores hover.
    if (! isEnabled())        text = offText.withAlpha (0.5f);
    else if (on)              text = findColour (juce::TextButton::textColourOnId);
    else if (down)            text = accent.withAlpha (0.9f);
    else if (over || notEmpty) text = accent;
    else                      text = offText;
    g.setColour (text);
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    drawFittedLabel (g, *this, 1);
}
