// The part of the device dialog that belongs to one device type: output and input device boxes
// with the test button and the input meter, the active channel lists, the sample-rate and
// buffer-size boxes, and the control-panel and reset buttons when the device has a control
// panel. A device change the device manager refuses shows "Error when trying to open audio
// device!". Message thread only; listens to the device manager.
#pragma once

#include "gui/editor/AudioDeviceComp.h"
#include "gui/editor/AudioChannelsList.h"
#include "gui/editor/DMInputLevelMeter.h"
#include "gui/kit/TextButton.h"

class AudioDeviceComp::AudioDeviceSettingsPanel final : public juce::Component,
                                                        private juce::ChangeListener
{
public:
    AudioDeviceSettingsPanel (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, juce::AudioIODeviceType& type,
                              const AudioDeviceSetupDetails& setup, AudioDeviceComp& parent);
    ~AudioDeviceSettingsPanel() override;

    void resized() override;
    void updateAllControls();
    void updateConfig (bool outputDevice, bool inputDevice, bool sampleRate, bool bufferSize);
    bool showDeviceControlPanel();

    static juce::String bufferSizeText (int samples, double sampleRate);

    juce::ComboBox* getOutputDeviceBox() const noexcept    { return outputDeviceBox.get(); }
    juce::ComboBox* getInputDeviceBox() const noexcept     { return inputDeviceBox.get(); }
    juce::ComboBox* getSampleRateBox() const noexcept      { return sampleRateBox.get(); }
    juce::ComboBox* getBufferSizeBox() const noexcept      { return bufferSizeBox.get(); }
    AudioChannelsList* getOutputChannelsList() const noexcept { return outputChannelsList.get(); }
    juce::Button* getTestButton() const noexcept           { return testButton.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { updateAllControls(); }
    void updateOutputsComboBox();
    void updateInputsComboBox();
    void updateControlPanelButton();
    void updateResetButton();
    void updateSampleRateComboBox (juce::AudioIODevice* device);
    void updateBufferSizeComboBox (juce::AudioIODevice* device);
    void addNamesToDeviceBox (juce::ComboBox& box, bool isInput);
    int getIndexOfDevice (bool isInput) const;
    void showCurrentDevice (juce::ComboBox* box, bool isInput);
    std::unique_ptr<juce::Label> makeLabel (const juce::String& text, juce::Component& owner, juce::Justification justification);
    std::unique_ptr<TextButton> makeButton (const juce::String& text);
    void layoutChannelsList (AudioChannelsList* list, juce::Rectangle<int>& r, int h, int space);

    RimbaltoAudioProcessor& processor;
    InfoLabel* infoLabel;
    Settings& settings;
    juce::AudioIODeviceType& type;
    const AudioDeviceSetupDetails setup;
    AudioDeviceComp& parent;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel,
                                 inputChannelsLabel, outputChannelsLabel;
    std::unique_ptr<DMInputLevelMeter> inputLevelMeter;
    std::unique_ptr<TextButton> testButton, controlPanelButton, resetDeviceButton;
    std::unique_ptr<AudioChannelsList> inputChannelsList, outputChannelsList;
};
