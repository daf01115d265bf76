// The MIDI activity light of the editor header: "MIDI" over a small round light that is lit
// (mute colour in light skins, solo colour in dark ones) for at least one 50 ms tick after any
// block that carried MIDI. Its timer (50 ms) runs only while the light is showing; it reads and
// clears the MIDI manager's activity flag with one atomic exchange and repaints only when the
// light changes. Message thread only.
#pragma once

#include "core/TickTimer.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RimbaltoAudioProcessor;
class MidiManager;
class SkinManager;

class MidiLed : public juce::Component,
                private TickTimer
{
public:
    static constexpr int intervalMs = 50;

    explicit MidiLed (RimbaltoAudioProcessor& processor);
    ~MidiLed() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    // One tick of the timer (public so tests step it).
    void timerCallback() override;

    bool isLit() const noexcept { return ledOn; }
    juce::Colour getFillColour() const noexcept { return led.fillColour; }

    class LED : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;

        juce::Colour fillColour { juce::Colours::transparentBlack };
        juce::Colour borderColour;
    };

private:
    void updateTimer();
    juce::Colour lightColour (bool lit) const;

    MidiManager& midiManager;
    SkinManager& skinManager;
    juce::Label label { "label", "MIDI" };
    bool ledOn = false;
    LED led;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLed)
};
