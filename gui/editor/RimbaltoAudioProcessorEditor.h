// The editor window, 1200 × 750 at 100 %. Message thread only; the processor outlives it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RimbaltoAudioProcessor;

class RimbaltoAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit RimbaltoAudioProcessorEditor (RimbaltoAudioProcessor& processor);
    ~RimbaltoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    RimbaltoAudioProcessor& processor;
    juce::Slider globalVolumeSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> globalVolumeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RimbaltoAudioProcessorEditor)
};
