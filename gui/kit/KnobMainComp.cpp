/*
 * Stacks a knob over its caption and links the knob to one host parameter at a time. The same
 * caption text goes to both children, and the key becomes the component's name. Sizes are read
 * from the app state on each layout, so a new unit shows only after the next resized().
 */
#include "gui/kit/KnobMainComp.h"
#include "core/RimbaltoAudioProcessor.h"

KnobMainComp::KnobMainComp (RimbaltoAudioProcessor& p, InfoLabel* infoLine, const juce::String& caption,
                            const char* key, int type, bool useImage)
    : appState (p.getAppState()), mainParameters (p.getMainApvts()),
      knob (p, infoLine, caption, key, type, useImage), label (p, caption)
{
    setName (juce::String (key));
    label.setJustificationType (juce::Justification::centredTop);
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (knob);
    addAndMakeVisible (label);
}

KnobMainComp::~KnobMainComp()
{
    attachment.reset();
    setLookAndFeel (nullptr);
}

void KnobMainComp::attachToParameter (const juce::String& parameterId, float defaultValue)
{
    // Without this, the new attachment would be built while the old one still listens, and the
    // value it gives the knob would reach the old parameter.
    attachment.reset();
    if (mainParameters.getParameter (parameterId) == nullptr)
        return;

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (mainParameters, parameterId, knob);
    knob.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::ctrlModifier);
}

void KnobMainComp::resized()
{
    const double unit = (double) appState.getProperty (StateIds::guiKnobsBlockDiv, 0.0);
    auto area = getLocalBounds();

    // With a unit of 10 and factor 1 the strip is 130 high, the inset 6, so the knob gets 118 and
    // the caption up to 50.
    auto knobStrip = area.removeFromTop (juce::jmin (area.getHeight(), juce::roundToInt (13.0 * unit * knobSizeFactor)));
    const int inset = juce::roundToInt (0.6 * unit);
    knob.setBounds (knobStrip.reduced (0, juce::jmin (inset, knobStrip.getHeight() / 2)));
    label.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), juce::roundToInt (5.0 * unit))));
}
