// The text caret of the editor's text boxes (the look-and-feel makes it for every TextEditor).
// JUCE's caret blinks on a timer of its own from the moment its box exists, with or without the
// keyboard focus, so every editable box in the editor woke the message thread three times a
// second while nobody typed. This one blinks only while its box has the focus and it is not
// blocked by a modal component, on the shared tick (a TickTimer, 380 ms as JUCE's), and stops
// when the focus goes: the box tells it of both through setCaretPosition().
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "core/TickTimer.h"

class FocusCaret final : public juce::CaretComponent
{
public:
    static constexpr int blinkMs = 380;

    explicit FocusCaret (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    bool isBlinking() const noexcept   { return blink.isTimerRunning(); }

private:
    bool shouldShow() const;
    void blinkOnce();

    juce::Component* const owner;
    TickTimer blink;

    JUCE_DECLARE_NON_COPYABLE (FocusCaret)
};
