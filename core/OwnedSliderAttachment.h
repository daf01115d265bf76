// A slider bound to a parameter for as long as this object lives, as the editor binds the layer
// page's knobs and the layer mixer's faders to a layer's own parameters (kept in DataManager's
// list). A layer's parameters go with the layer, and JUCE's attachment leaves its text
// conversions, which hold the parameter, on the slider when it goes: this one takes them off
// again, so a slider still showing never formats or parses a value through a parameter that is
// gone (its texts are plain numbers until it is bound again).
// Message thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class OwnedSliderAttachment
{
public:
    OwnedSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Slider& slider);
    ~OwnedSliderAttachment();

    // Whether this binds that slider (an owner takes its own attachments out of a shared list).
    bool isAttachedTo (const juce::Slider& other) const noexcept   { return slider.getComponent() == &other; }

private:
    juce::Component::SafePointer<juce::Slider> slider;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (OwnedSliderAttachment)
};
