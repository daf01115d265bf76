// The kit's text button: a JUCE text button painted flat (the shared button background, the
// text in the off, on, hover or pressed colour), with ButtonExtra's info line, learn menu and
// parameter binding. Message thread only; no timers.
#pragma once

#include "gui/kit/ButtonExtra.h"

class TextButton : public juce::TextButton,
                   public ButtonExtra
{
public:
    // A plain button: no control name, ControlType None.
    TextButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const juce::String& buttonText);
    // A named button (the learn key) of a ControlType.
    TextButton (RimbaltoAudioProcessor& processor, InfoLabel* infoLabel, const char* controlName, int controlType,
                const juce::String& buttonText);
    ~TextButton() override;

    // The colour of the button when on, of its hovered text and of its outline when on.
    virtual void setAccentColour (juce::Colour colour);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // The text of a text button in the kit's colours and indents; other buttons that show text
    // the same way (colour buttons, sequencer buttons) use it too.
    static void drawButtonText (juce::Graphics& g, juce::Button& button, bool isMouseOver, bool isButtonDown);
    // The button's text in the graphics' current font and colour, fitted inside the rounded
    // ends (indents that follow the corners and connected edges), on at most maximumLines.
    static void drawFittedLabel (juce::Graphics& g, juce::Button& button, int maximumLines);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextButton)
};
