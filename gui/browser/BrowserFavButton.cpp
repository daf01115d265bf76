/*
 * Sets up a button that leaves the keyboard focus alone and paints it in three layers: fill,
 * outline and a single centred line of text. The colours come from the look and feel, so a skin
 * change needs no code here.
 */
#include "gui/browser/BrowserFavButton.h"

BrowserFavButton::BrowserFavButton (RimbaltoAudioProcessor& p, InfoLabel& infoLabel, juce::ValueTree fav)
    : TextButton (p, &infoLabel, juce::String()), favourite (std::move (fav))
{
    setTooltip ("Middle-click to remove, Right-click to view menu");
    // The arrow keys stay with the file list while a favourite is clicked.
    setWantsKeyboardFocus (false);
    // Refusing the focus is not enough by itself, as a click would still offer it to a parent
    // component.
    setMouseClickGrabsKeyboardFocus (false);
}

void BrowserFavButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto text = findColour (juce::TextButton::textColourOffId);
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    const bool enabled = isEnabled();
    // Disabled wins over hover, and hover over the toggle state, so a toggled button under the
    // mouse shows the hover tint.
    g.setColour (! enabled ? juce::Colours::transparentBlack
                           : highlighted ? text.withAlpha (0.25f)
                                         : findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                                        : juce::TextButton::buttonColourId).withAlpha (0.6f));
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (text.withAlpha (enabled ? 0.75f : 0.3f));
    g.drawRoundedRectangle (bounds, 2.0f, 1.0f);

    auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    g.setFont (font);
    g.setColour (text.withMultipliedAlpha (! enabled ? 0.4f : (down ? 0.5f : 1.0f)));
    const int yIndent = juce::jmin (4, proportionOfHeight (0.3f));
    // A button of 100 by 20 with a 12-pixel font gets min (7, 2 + 20 / 4) = 7 pixels on each side,
    // leaving 86 for the text.
    const int sideIndent = juce::jmin (juce::roundToInt (0.6f * font.getHeight()), 2 + juce::jmin (getWidth(), getHeight()) / 4);
    const int textWidth = getWidth() - 2 * sideIndent;
    if (textWidth > 0)
        g.drawFittedText (getButtonText(), sideIndent, yIndent, textWidth, getHeight() - 2 * yIndent,
                          juce::Justification::centred, 1, 1.0f);
}
