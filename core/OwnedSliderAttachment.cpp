/*
 * Attaches a slider to a parameter on construction and resets the slider's text conversions on
 * destruction.
 */
#include "core/OwnedSliderAttachment.h"

OwnedSliderAttachment::OwnedSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                              juce::Slider& s)
    : slider (&s), attachment (state, parameterId, s)
{
}

OwnedSliderAttachment::~OwnedSliderAttachment()
{
    if (slider == nullptr)
        return;
    // Runs before the attachment member is destroyed.
    slider->textFromValueFunction = nullptr;
    slider->valueFromTextFunction = nullptr;
}
