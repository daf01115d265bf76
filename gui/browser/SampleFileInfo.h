// The samples tab's information strip: sample rate, channels and resolution, then duration,
// samples and size of the selected sample (header read only). A folder, a missing or an
// unreadable file hides the values. Ignores the mouse. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

class RimbaltoAudioProcessor;
class SkinManager;

class SampleFileInfo final : public juce::Component
{
public:
    explicit SampleFileInfo (RimbaltoAudioProcessor& processor);

    void showFileInfo (const juce::File& file);
    // The two value texts for a reader's format and a file size in bytes.
    static juce::String formatText (const juce::AudioFormatReader& reader);
    static juce::String lengthText (const juce::AudioFormatReader& reader, juce::int64 fileSize);

    juce::String getFormatValues() const    { return formatValues.getText(); }
    juce::String getLengthValues() const    { return lengthValues.getText(); }
    bool areValuesShown() const             { return formatValues.isVisible(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    SkinManager& skins;
    juce::AudioFormatManager& formats;
    juce::Label formatValues, lengthValues, formatCaptions, lengthCaptions;
};
