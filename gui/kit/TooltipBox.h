// The editor's tooltip: after the mouse rests on a control for the delay, the control's tooltip
// text shows in a strip at the bottom of the parent (the look-and-feel places it); moving to
// another control within 50 ms of a tip hiding shows the new tip at once. Off until
// setTipsEnabled (true): only then does it listen to the mouse (to its parent's tree, or as a
// global mouse listener when it has no parent) and run its 50 ms timer (on the shared tick, so
// it rides on the window's frames instead of waking the message thread by itself); switched off
// it holds no listener and no timer. The editor follows the preference "ShowTips". The mouse
// position it compares is the one of the last mouse event it heard, so a tip never shows right
// after a click at the spot where the mouse still rests.
//
// Message thread only.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include "core/TickTimer.h"

class TooltipBox final : public juce::Component
{
public:
    static constexpr int tickMs = 50;
    static constexpr int quickSwitchMs = 50;

    // Added (invisible) to the parent when one is given; without one a tip is its own window.
    TooltipBox (juce::Component* parent, int delayMs);
    ~TooltipBox() override;

    void setTipsEnabled (bool enabled);
    bool areTipsEnabled() const noexcept              { return enabled; }
    bool isTicking() const noexcept                   { return timer.isTimerRunning(); }

    // Shows a text at once, also without hovering (a manual tip, hidden by a click or when the
    // mouse leaves every component).
    void displayTip (juce::Point<int> screenPosition, const juce::String& text);
    void hideTip();
    juce::String getTipShowing() const                { return tipShowing; }

    // The tooltip of a component: empty when the process is in the background, a mouse button is
    // down, the component is blocked by a modal one, or it has no tooltip.
    juce::String getTipFor (juce::Component&);

    // One timer tick, and the clock it reads; tests drive both instead of waiting.
    void tick();
    void setClockForTesting (std::function<juce::uint32()> clock)    { now = std::move (clock); }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    float getDesktopScaleFactor() const override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void showTip (const juce::String& text, juce::Point<float> position, bool manual);
    void noteMousePosition (const juce::MouseEvent&);

    int tipDelay;
    TickTimer timer;
    juce::Component::SafePointer<juce::Component> listenedParent;
    bool enabled = false;
    juce::String tipShowing, manuallyShownTip;
    juce::Component::SafePointer<juce::Component> lastComponentUnderMouse;
    juce::String lastTipUnderMouse;
    juce::Point<float> lastMousePos;
    juce::Point<float> mousePosition;   // from the mouse events it hears, so it matches what components saw
    juce::uint32 lastCompChangeTime = 0, lastHideTime = 0;
    bool dismissalMouseEventOccurred = false;
    bool reentrant = false;
    std::function<juce::uint32()> now { [] { return juce::Time::getApproximateMillisecondCounter(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipBox)
};
