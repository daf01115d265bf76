/*
 * Paints the button in two steps, background then label, and puts the ButtonExtra routing in front
 * of JUCE's mouse handling. The two drawing helpers are static and take everything from the button
 * passed in, so they work on any juce::Button.
 */
#include "gui/kit/TextButton.h"
#include "core/RimbaltoAudioProcessor.h"

TextButton::TextButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const juce::String& buttonText)
    : TextButton (p, infoLine, "", 0, buttonText)
{
}

TextButton::TextButton (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const char* controlName, int type,
                        const juce::String& buttonText)
    : juce::TextButton (buttonText),
      ButtonExtra (*this, p, infoLine, type)
{
    // The look-and-feel belongs to the processor and the component only points to it, which is why
    // the destructor takes it off again.
    setLookAndFeel (&processor.lookAndFeel);
    setName (juce::String (controlName));
}

TextButton::~TextButton()
{
    setLookAndFeel (nullptr);
}

void TextButton::setAccentColour (juce::Colour colour)
{
    setColour (juce::TextButton::buttonOnColourId, colour);
}

void TextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The hover flag is not passed on here, so hovering changes the label only.
    paintButtonBackground (g, *this,
                           findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                        : juce::TextButton::buttonColourId),
                           shouldDrawButtonAsDown);
    drawButtonText (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void TextButton::drawButtonText (juce::Graphics& g, juce::Button& button, bool isMouseOver, bool isButtonDown)
{
    auto* textButton = dynamic_cast<juce::TextButton*> (&button);
    // The look-and-feel's font needs a juce::TextButton; another button gets 60% of its height, 12
    // for a height of 20.
    const auto font = textButton != nullptr ? button.getLookAndFeel().getTextButtonFont (*textButton, button.getHeight())
                                            : juce::Font ((float) button.getHeight() * 0.6f);
    g.setFont (font);

    juce::Colour colour;
    // Disabled is tested first, so a disabled button that is on shows the off colour at half
    // strength, not the on colour.
    if (! button.isEnabled())
        colour = button.findColour (juce::TextButton::textColourOffId).withAlpha (0.5f);
    else if (button.getToggleState())
        colour = button.findColour (juce::TextButton::textColourOnId);
    // A pressed JUCE button also counts as under the mouse: pressed or hovered, the label shows
    // the accent colour.
    else if (isMouseOver || isButtonDown)
        colour = button.findColour (juce::TextButton::buttonOnColourId);
    else
        colour = button.findColour (juce::TextButton::textColourOffId);
    g.setColour (colour);
    drawFittedLabel (g, button, 1);
}

void TextButton::drawFittedLabel (juce::Graphics& g, juce::Button& button, int maximumLines)
{
    const int width = button.getWidth(), height = button.getHeight();
    // With 80 x 20 and a font height of 12: yIndent is min (4, 6) = 4, corner 10, fontHeight 7 and
    // each side indent min (7, 2 + 10 / 2) = 7, which leaves 66 x 12 for the text. A connected
    // left edge gives 2 + 10 / 4 = 4 instead, in whole numbers.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int corner = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (g.getCurrentFont().getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, height - 2 * yIndent,
                          juce::Justification::centred, maximumLines);
}

void TextButton::mouseMove (const juce::MouseEvent& e)
{
    juce::TextButton::mouseMove (e);
    showInfoOnMouseMove();
}

void TextButton::mouseDown (const juce::MouseEvent& e)
{
    // When the routing returns false the JUCE button never hears of the press, so it neither goes
    // down nor clicks. mouseUp follows the same rule.
    if (routeMouseDown (e))
        juce::TextButton::mouseDown (e);
}

void TextButton::mouseUp (const juce::MouseEvent& e)
{
    if (routeMouseUp (e))
        juce::TextButton::mouseUp (e);
}
