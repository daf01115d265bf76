/*
 * Lets the user stretch to a tempo by passing a BPM value to the slicer. A left click opens the
 * text editor, whose result is checked before it is used, and a right click sends 0 instead of a
 * tempo. Both do nothing while the component is disabled.
 */
#include "gui/pads/BpmNumber.h"

#include "core/RimbaltoAudioProcessor.h"
#include "gui/kit/InfoLabel.h"

#include <cmath>

BpmNumber::BpmNumber (RimbaltoAudioProcessor& p, InfoLabel& info)
    : NumberEditorBase (p, info), slicer (p.slicerProcessor)
{
    setTooltip ("Left-click to enter value, Right-click to set stretch ratio from BPM");
    setUpEditing ([this] (const juce::String& typed)
    {
        // A text that is no tempo changes nothing.
        const auto text = typed.trim();
        const double bpm = text.getDoubleValue();
        // "120" and "1e2" are accepted; "120 bpm" fails on its letters and "-5" on its sign. As
        // typed values must be above 0, only the right click can send 0.
        if (text.containsAnyOf ("0123456789") && text.containsOnly ("0123456789.+-eE ") && std::isfinite (bpm) && bpm > 0.0)
            slicer.setStretchToBpm (bpm);
    });
}

void BpmNumber::mouseMove (const juce::MouseEvent&)
{
    if (isEnabled())
        infoLabel.showInfo (*getControlInfo());
}

void BpmNumber::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    if (e.mods.isLeftButtonDown())
        label.showEditor();
    else if (e.mods.isRightButtonDown())
        slicer.setStretchToBpm (0.0);
}

void BpmNumber::paint (juce::Graphics& g)
{
    g.fillAll (label.findColour (juce::Slider::textBoxBackgroundColourId));
    g.setColour (findColour (juce::Slider::textBoxOutlineColourId));
    g.drawRect (label.getBounds(), 1);
}

void BpmNumber::resized()
{
    label.setBounds (getLocalBounds());
}
