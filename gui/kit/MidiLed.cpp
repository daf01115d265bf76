/*
 * Polls the MIDI manager on a timer and recolours a small light when the answer changes.
 * Visibility and parent changes both lead to updateTimer(), timerCallback() keeps the last answer
 * in ledOn, and lightColour() turns it into a skin colour. A skin change recolours the light
 * without touching ledOn.
 */
#include "gui/kit/MidiLed.h"
#include "core/RimbaltoAudioProcessor.h"

MidiLed::MidiLed (RimbaltoAudioProcessor& p)
    : midiManager (p.midiManager), skinManager (p.skinManager)
{
    label.setJustificationType (juce::Justification::centredBottom);
    label.getProperties().set ("fontSizeMod", 0.95);
    label.setInterceptsMouseClicks (false, false);
    led.setInterceptsMouseClicks (false, false);
    // This calls lookAndFeelChanged() at once, which gives the light its first border colour.
    setLookAndFeel (&p.lookAndFeel);
    addAndMakeVisible (label);
    addAndMakeVisible (led);
    led.fillColour = lightColour (false);
}

MidiLed::~MidiLed()
{
    stopTimer();
    // Runs lookAndFeelChanged() once more, so the skin manager must still exist here.
    setLookAndFeel (nullptr);
}

void MidiLed::lookAndFeelChanged()
{
    led.borderColour = skinManager.getCurrentSkin().extremeBackground.withAlpha (0.5f);
    led.fillColour = lightColour (ledOn);
    led.repaint();
}

void MidiLed::visibilityChanged()       { updateTimer(); }
void MidiLed::parentHierarchyChanged()  { updateTimer(); }

void MidiLed::updateTimer()
{
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (intervalMs);
    }
    else
    {
        stopTimer();
    }
}

void MidiLed::timerCallback()
{
    const bool activity = midiManager.exchangeMidiActivity();
    if (activity == ledOn)
        return;

    ledOn = activity;
    led.fillColour = lightColour (ledOn);
    led.repaint();
}

juce::Colour MidiLed::lightColour (bool lit) const
{
    const auto& skin = skinManager.getCurrentSkin();
    if (lit)
        return skin.lightTheme ? skin.muteColor : skin.soloColor;
    return skin.extremeText.withAlpha (0.1f);
}

void MidiLed::resized()
{
    const double w = getWidth(), h = getHeight();
    // At 40 by 30 the label is 18 high and the insets are 12 and 2, so the light is 16 by 5 at
    // (12, 20).
    const int labelHeight = juce::roundToInt (juce::jmin (h, 0.6 * h));
    const int insetX = juce::roundToInt (0.3 * w);
    const int insetY = juce::roundToInt (0.06 * h);
    const int lightHeight = juce::jmax (0, getHeight() - labelHeight - juce::roundToInt (0.1 * h)) - 2 * insetY;

    label.setBounds (0, 0, getWidth(), labelHeight);
    led.setBounds (insetX, labelHeight + insetY, juce::jmax (0, getWidth() - 2 * insetX), juce::jmax (0, lightHeight));
}

void MidiLed::LED::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (fillColour);
    g.fillEllipse (bounds);
    g.setColour (borderColour);
    g.drawEllipse (bounds, 1.0f);
}
