// The strip of the master (index 0) or of bus 1-4: name, pan knob, volume fader with a level
// meter and, for the buses, the output box (short texts "M", "D1".."D16"; the grouped routing
// menu without buses). Its controls are MIDI-learnable (master and bus mix-slot groups) and
// never copy to other buses. On the sends page (selectable) a click anywhere on it, its knob or
// its fader makes its bus "guiActiveBus" and the active strip is outlined. Its meter is
// repainted by the section's poll. Message thread only; no timers.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/Knob.h"
#include "gui/mixer/LevelMeter.h"
#include "gui/mixer/MixerSlider.h"

class RimbaltoAudioProcessor;
class BusProcessor;
class SkinManager;
class InfoLabel;

class BusMixerSlotComp final : public juce::Component,
                               private juce::ValueTree::Listener
{
public:
    BusMixerSlotComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int index, bool selectable);
    ~BusMixerSlotComp() override;

    // The 17 texts of a bus's closed output box: "M" (the master bus), "D1".."D16".
    static juce::StringArray outputBoxTexts();

    void attachToBus();

    int getIndex() const noexcept                { return index; }
    tavi::LevelMeter& getMeter() noexcept         { return meter; }
    Knob& getPanKnob() noexcept                  { return pan; }
    MixerSlider& getFader() noexcept             { return volume; }
    ComboBoxNormal& getOutputBox() noexcept      { return outputBox; }
    bool isOutlined() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    SkinManager& skins;
    juce::AudioProcessorValueTreeState& mainParameters;
    InfoLabel& infoLabel;
    juce::ValueTree appState;
    const int index;
    const bool selectable;
    BusProcessor& bus;
    juce::ValueTree busTree;
    juce::Rectangle<float> outline;
    juce::Colour stripColour;

    juce::Label nameLabel;
    ComboBoxNormal outputBox;
    Knob pan;
    MixerSlider volume;
    tavi::LevelMeter meter;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> panAttachment, volumeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BusMixerSlotComp)
};
