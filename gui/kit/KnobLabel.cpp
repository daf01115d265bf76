/*
 * Builds a centred caption that lets clicks through and copies the slider text colour from the
 * look-and-feel in force.
 */
#include "gui/kit/KnobLabel.h"
#include "core/RimbaltoAudioProcessor.h"

KnobLabel::KnobLabel (RimbaltoAudioProcessor& p, const juce::String& text)
    : juce::Label ({}, text)
{
    setJustificationType (juce::Justification::centred);
    setBorderSize ({});
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&p.lookAndFeel);
}

KnobLabel::~KnobLabel()
{
    setLookAndFeel (nullptr);
}

void KnobLabel::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    // The colour is stored in the label itself, so each skin change must copy it again.
    setColour (juce::Label::textColourId, getLookAndFeel().findColour (juce::Slider::textBoxTextColourId));
}
