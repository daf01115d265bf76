// One pad's channel strip in the mixer: number, name (upright, bottom to top, in wide mode), pan
// knob, volume fader with a level meter, mute and solo, and the output box with the grouped
// routing menu. A click makes the pad active, CTRL-click toggles it in the selection; the user's
// own edits on a selected strip move the same control of the active and every selected pad.
// Re-binds on "guiReconnectToPadControllers". Its meter is repainted by the pad row's poll; the
// strip runs no timer. Message thread only.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include "gui/kit/ComboBoxNormal.h"
#include "gui/kit/Knob.h"
#include "gui/kit/MuteSoloButton.h"
#include "gui/kit/UserButtonClick.h"
#include "core/ParamKeys.h"
#include "gui/mixer/LevelMeter.h"
#include "gui/mixer/MixerSlider.h"

class RimbaltoAudioProcessor;
class PadController;
class PadsManager;
class SkinManager;
class InfoLabel;

class PadMixerSlotComp final : public juce::Component,
                               private juce::ValueTree::Listener
{
public:
    PadMixerSlotComp (RimbaltoAudioProcessor& processor, InfoLabel& infoLabel, int index);
    ~PadMixerSlotComp() override;

    // The 21 texts of the closed box: "Master", "Bus 1".."Bus 4", "Out 1".."Out 16".
    static juce::StringArray outputBoxTexts();

    void attachToPad();
    // A user edit of key on this strip: moves the active pad and every selected pad with it
    // when this pad is selected or active (and something is selected).
    void copyValueToActivePad (const char* key);
    void storeOutputChoice();
    void applyControlColour (bool force);

    void setNarrow (int narrowFlag) noexcept     { narrow = narrowFlag; }
    int getIndex() const noexcept                { return index; }
    tavi::LevelMeter& getMeter() noexcept         { return meter; }
    Knob& getPanKnob() noexcept                  { return pan; }
    MixerSlider& getFader() noexcept             { return volume; }
    MuteSoloButton& getMuteButton() noexcept     { return mute; }
    MuteSoloButton& getSoloButton() noexcept     { return solo; }
    ComboBoxNormal& getOutputBox() noexcept      { return outputBox; }
    juce::Label& getNameLabel() noexcept         { return nameLabel; }

    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void showControlInfo (juce::Component& control);
    PadController* getPad() const;

    RimbaltoAudioProcessor& processor;
    SkinManager& skins;
    PadsManager& pads;
    juce::AudioProcessorValueTreeState& mainParameters;
    InfoLabel& infoLabel;
    juce::ValueTree appState, prefTree;
    const int index;
    bool active = false;
    bool rebinding = false;
    juce::ValueTree padTree;
    int narrow = 0;
    juce::Rectangle<float> outline;

    juce::Label numberLabel, nameLabel;
    Knob pan;
    MixerSlider volume;
    tavi::LevelMeter meter;
    MuteSoloButton mute, solo;
    // The user's own clicks and Return key on mute and solo reach the active pad.
    UserButtonClick muteClicks { mute, [this] { copyValueToActivePad (ParamKeys::Mute); } };
    UserButtonClick soloClicks { solo, [this] { copyValueToActivePad (ParamKeys::Solo); } };
    ComboBoxNormal outputBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> panAttachment, volumeAttachment;
    bool usingSkinColour = false;
    juce::Colour padColour { juce::Colours::transparentBlack };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadMixerSlotComp)
};
