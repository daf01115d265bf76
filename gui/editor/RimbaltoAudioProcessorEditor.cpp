#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "core/RimbaltoAudioProcessor.h"

RimbaltoAudioProcessorEditor::RimbaltoAudioProcessorEditor (RimbaltoAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setLookAndFeel (&processor.lookAndFeel);
    globalVolumeSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    globalVolumeSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 20);
    addAndMakeVisible (globalVolumeSlider);
    globalVolumeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.getMainApvts(), "GlobalVolume", globalVolumeSlider);
    setSize (1200, 750);
}

RimbaltoAudioProcessorEditor::~RimbaltoAudioProcessorEditor()
{
    globalVolumeAttachment.reset();
    setLookAndFeel (nullptr);
}

void RimbaltoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (28.0f);
    g.drawText ("RIMBALTO 2", getLocalBounds().removeFromTop (80), juce::Justification::centred);
}

void RimbaltoAudioProcessorEditor::resized()
{
    globalVolumeSlider.setBounds (getWidth() - 140, 10, 120, 120);
}
