// The "S" and "E" handles of a playable region on a waveform: a bar on the marker's outer edge
// (the left edge of a start marker, the right edge of an end marker) with a small label at its
// foot, and a faint accent beside the bar while the pointer is over it. Its value text is the
// time in ms below 1 s, else in s. Message thread only; no timers.
#pragma once

#include "gui/pads/UniMarker.h"

class StartEndMarker final : public UniMarker
{
public:
    StartEndMarker (RimbaltoAudioProcessor& processor, Type type, InfoLabel& infoLabel,
                    Callback onMouseDown, Callback onMouseDrag, Callback onMouseUp,
                    Callback onMouseEnter, Callback onMouseExit);
    ~StartEndMarker() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void formatValueText (juce::String& text, float value) override;

    // The hover accent beside the bar: filled with its own colour, no clicks.
    class SEAccentComp final : public juce::Component
    {
    public:
        SEAccentComp() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };

    const SEAccentComp& getAccent() const noexcept  { return accent; }
    int getBarWidth() const noexcept                { return juce::jmin (getWidth(), 2); }

private:
    void readColours();

    juce::Colour labelColour, markerColour;
    SEAccentComp accent;
};
