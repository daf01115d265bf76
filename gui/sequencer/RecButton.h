// The sequencer header's "REC" button: lit in the mute colour while recording, outlined only
// while recording waits for the transport ("SeqIsRecStandby"). Message thread only; no timers.
#pragma once

#include "gui/kit/TextButton.h"

// Paints the record button from two inputs, its toggle state and the "SeqIsRecStandby" property,
// both only read here. The colours are chosen first and drawn afterwards, with later choices
// overriding earlier ones.
class RecButton final : public TextButton
{
public:
    RecButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel)
        : TextButton (processor, infoLabel, "SeqRecord", 0, "REC") {}

    void paintButton (juce::Graphics& g, bool over, bool down) override
    {
        const bool on = getToggleState();
        const bool standby = (bool) getProperties()["SeqIsRecStandby"];
        const auto accent = findColour (juce::TextButton::buttonOnColourId);
        const auto base = findColour (juce::TextButton::buttonColourId);
        const auto offText = findColour (juce::TextButton::textColourOffId);
        auto fill = on ? accent : base;
        auto outline = offText.withAlpha (0.5f);
        // Pressed looks the same as on. In standby the two colours swap roles: the fill goes back
        // to the base colour and the accent moves to the outline.
        if (down || on)
        {
            fill = standby ? base : accent;
            outline = standby ? accent : findColour (juce::TextButton::textColourOnId);
        }
        // Comes after the on and standby choice so that a disabled button loses its fill whatever
        // its state.
        if (! isEnabled())
        {
            fill = juce::Colours::transparentBlack;
            outline = offText.withAlpha (0.3f);
        }
        const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (fill);
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (bounds, 2.0f, 1.0f);

        // Disabled is tested before standby, and standby before on: a waiting button has accent
        // text on the base fill, a recording one base text on the accent fill.
        g.setColour (! isEnabled() ? offText.withAlpha (0.5f) : standby ? accent : (over || on) ? base : offText);
        g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
        g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 2);
    }
};
