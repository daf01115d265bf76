/*
 * Paints a button that shows two independent states at once: the toggle state decides the fill,
 * while the isSectionOn property decides the outline and, together with the toggle state, the
 * label colour. The background goes down before the label, so the text lies on top of the fill.
 */
#include "gui/mixer/FXToggleButton.h"
#include "gui/kit/SkinManager.h"

FXToggleButton::FXToggleButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, SkinManager& skinManager)
    : TextButton (processor, infoLabel, "", 0, {}), skins (skinManager)
{
}

void FXToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    drawBackground (g, findColour (getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    drawLabel (g);
}

void FXToggleButton::drawBackground (juce::Graphics& g, juce::Colour colour)
{
    const auto onColour = findColour (juce::TextButton::buttonOnColourId);
    const bool light = skins.getCurrentSkin().lightTheme;
    // The colour passed in is used only while the button is untoggled or disabled; an enabled,
    // toggled button gets a half-transparent shade of the "on" colour instead.
    const auto fill = isEnabled() && getToggleState() ? (light ? onColour.brighter (0.4f) : onColour.darker (0.4f)).withAlpha (0.5f)
                                                      : colour;
    // The half-pixel inset keeps the one-pixel outline, which is centred on the box edge, inside
    // the component: at width 40 the edge runs from 0.5 to 39.5 and the stroke covers 0 to 40.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f), juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (fill);
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (isSectionOn() ? onColour : getLookAndFeel().findColour (juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
}

void FXToggleButton::drawLabel (juce::Graphics& g)
{
    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    g.setFont (font);
    const auto contrast = skins.getCurrentSkin().lightTheme ? juce::Colours::black : juce::Colours::white;
    if (isSectionOn())
        g.setColour (getToggleState() ? contrast : findColour (juce::TextButton::buttonOnColourId));
    else
        g.setColour (findColour (juce::TextButton::textColourOffId).withAlpha (0.7f));

    const int yIndent = juce::jmin (4, (int) (0.3f * (float) getHeight()));
    const int corner = juce::jmin (getWidth(), getHeight()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // A side joined to a neighbour gets a smaller indent: in a 60 by 20 button corner is 10,
    // giving 7 on a free side and 4 on a joined one, unless fontHeight is less.
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (isConnectedOnRight() ? 4 : 2));
    const int textWidth = getWidth() - leftIndent - rightIndent;
    if (textWidth > 0)
        g.drawFittedText (getButtonText(), leftIndent, yIndent, textWidth, getHeight() - 2 * yIndent,
                          juce::Justification::centred, 2);
}
