/*
 * Shows the caret at each new position and restarts its blink there; every tick then toggles it,
 * until one finds that shouldShow() fails.
 */
#include "gui/kit/FocusCaret.h"

FocusCaret::FocusCaret (juce::Component* keyFocusOwner)
    : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
{
    blink.onTick = [this] { blinkOnce(); };
}

bool FocusCaret::shouldShow() const
{
    // Passing false asks for the focus on the owner itself, not on one of its children.
    return owner == nullptr || (owner->hasKeyboardFocus (false) && ! owner->isCurrentlyBlockedByAnotherModalComponent());
}

void FocusCaret::setCaretPosition (const juce::Rectangle<int>& characterArea)
{
    // As JUCE's: shown at once where it moved to, the blink counted from now.
    const bool show = shouldShow();
    setVisible (show);
    setBounds (characterArea.withWidth (2));
    if (show)
        blink.startTimer (blinkMs);
    else
        blink.stopTimer();
}

void FocusCaret::blinkOnce()
{
    // Checked at each tick too, so the blink ends even without a new caret position.
    if (! shouldShow())
    {
        setVisible (false);
        blink.stopTimer();
        return;
    }
    setVisible (! isVisible());
}
