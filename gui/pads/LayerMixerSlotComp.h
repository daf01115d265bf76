// One column of the layer mixer: the "Volume" fader of layer "sliderIndex" of the active pad
// beside that layer's level meter. A fader the user moves on the active or a selected layer
// copies its value to the other selected layers (never while binding, never for automation).
// The layer page binds it; the mixer view polls its meter. Message thread only; no timers.
#pragma once

#include "gui/mixer/MixerSlider.h"
#include "gui/mixer/LevelMeter.h"

class RimbaltoAudioProcessor;
class InfoLabel;
class LayerProcessor;

class LayerMixerSlotComp final : public juce::Component
{
public:
    LayerMixerSlotComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int index);
    ~LayerMixerSlotComp() override;

    void attachToLayer (LayerProcessor* layer);
    void onUserVolumeEdit();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getIndex() const noexcept { return index; }
    MixerSlider fader;
    tavi::LevelMeter meter;

private:
    RimbaltoAudioProcessor& processor;
    InfoLabel& infoLabel;
    juce::ValueTree appState;
    int index;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerMixerSlotComp)
};
