/*
 * Draws a header title as bare text, with no background, and takes its alignment from the "IsLeft"
 * property and its strength from the toggle state.
 */
#include "gui/mixer/SectionTitleButton.h"

SectionTitleButton::SectionTitleButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel)
    : TextButton (processor, infoLabel, "", 0, {})
{
}

void SectionTitleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool left = (bool) getProperties().getWithDefault ("IsLeft", true);
    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    g.setFont (font);
    auto colour = findColour (juce::TextButton::textColourOffId);
    // withAlpha() replaces the colour's own alpha, so an unselected title ends up at 0.3 whatever
    // the text colour had.
    if (! getToggleState())
        colour = colour.withAlpha (0.3f);
    g.setColour (colour);

    const int yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) getHeight()));
    const int corner = juce::jmin (getWidth(), getHeight()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // For a 75 x 30 button and a font height of 20, corner is 15 and the indent is min(12, 2 + 7)
    // = 9; on a connected side it is 2 + 3 = 5.
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (isConnectedOnRight() ? 4 : 2));
    const int textWidth = getWidth() - leftIndent - rightIndent;
    if (textWidth > 0)
        g.drawFittedText (getButtonText(), leftIndent, yIndent, textWidth, getHeight() - 2 * yIndent,
                          left ? juce::Justification::centredLeft : juce::Justification::centredRight, 1);
}
