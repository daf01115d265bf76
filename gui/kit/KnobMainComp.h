// A knob with its caption, the unit every effect section is built of: the knob on top, the
// caption under it, both sized from "guiKnobsBlockDiv". attachToParameter binds the knob to a
// host parameter (drags, wheel and resets reach the host as gestures) and makes double-click
// or CTRL-click reset it to the parameter's default. Message thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/Knob.h"
#include "gui/kit/KnobLabel.h"

class KnobMainComp : public juce::Component
{
public:
    KnobMainComp (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& caption,
                  const char* paramKey, int controlType, bool useImage);
    ~KnobMainComp() override;

    // Replaces the binding (panels call it again when the pad or bus they show changes); a
    // parameter id the host tree lacks leaves the knob unbound.
    void attachToParameter (const juce::String& parameterId, float defaultValue);
    void detachFromParameter() { attachment.reset(); }

    void resized() override;

    Knob& getKnob() noexcept { return knob; }
    KnobLabel& getLabel() noexcept { return label; }
    void setKnobSizeFactor (float factor) { knobSizeFactor = factor; resized(); }

private:
    juce::ValueTree appState;
    juce::AudioProcessorValueTreeState& mainParameters;
    Knob knob;
    float knobSizeFactor = 1.0f;
    KnobLabel label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobMainComp)
};
