// The overlay a page shows while files are dragged over it: the skin's drop colour and one of
// two texts ("ADD SAMPLE" / "REPLACE SAMPLE", "LOAD PATTERN" / "IMPORT MIDI"), which the owner
// picks by where the files hover. Message thread only; no timers.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class SkinManager;

class FileDropArea : public juce::Component
{
public:
    FileDropArea (RimbaltoAudioProcessor& processor, const juce::String& firstText, const juce::String& secondText);
    ~FileDropArea() override;

    // 0 the first text, 1 the second.
    void setShownText (int index);
    int getShownText() const noexcept { return shownText; }
    juce::String getShownTextString() const { return texts[shownText]; }
    void setFontFactor (float factor) { fontFactor = factor; repaint(); }

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    SkinManager& skinManager;
    juce::StringArray texts;
    juce::Colour backgroundColour;
    float fontFactor = 1.0f;
    int shownText = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDropArea)
};
