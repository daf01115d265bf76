/*
 * Runs the tip as a small state machine driven by tick. The mouse callbacks mostly just record the
 * pointer position and a dismissal flag; tick compares the hovered component, its text and the
 * position with those of the previous tick, then calls showTip or hideTip. Both share tipShowing,
 * manuallyShownTip and the reentrant guard, and hideTip stamps the time that the quick switch is
 * measured from.
 */
#include "gui/kit/TooltipBox.h"

TooltipBox::TooltipBox (juce::Component* parent, int delayMs)
    : juce::Component ("tooltip"), tipDelay (delayMs)
{
    setAlwaysOnTop (true);
    setOpaque (true);
    setAccessible (false);
    timer.onTick = [this] { tick(); };

    if (parent != nullptr)
        parent->addChildComponent (this);
}

TooltipBox::~TooltipBox()
{
    setTipsEnabled (false);
}

void TooltipBox::setTipsEnabled (bool shouldBeEnabled)
{
    auto& desktop = juce::Desktop::getInstance();

    if (shouldBeEnabled)
    {
        // Enabling twice must not start over, and with a pointer that cannot hover the box stays
        // disabled, so areTipsEnabled still answers false.
        if (enabled || ! desktop.getMainMouseSource().canHover())
            return;

        enabled = true;
        // No mouse event has been heard yet, so the position is seeded from the pointer itself.
        mousePosition = desktop.getMainMouseSource().getScreenPosition();
        // In a parent, the tips are the parent's components': listening to the parent's tree is
        // enough and spares the desktop's 100 ms poll of the pointer position (a round trip to
        // the X server each time) that a global mouse listener keeps running.
        listenedParent = getParentComponent();
        if (listenedParent != nullptr)
            listenedParent->addMouseListener (this, true);
        else
            desktop.addGlobalMouseListener (this);
        timer.startTimer (tickMs);
        return;
    }

    hideTip();
    timer.stopTimer();
    // The safe pointer turns null if the parent was deleted first. Removing a global listener that
    // was never added does nothing, so one path serves both cases and also the destructor of a box
    // that was never enabled.
    if (listenedParent != nullptr)
        listenedParent->removeMouseListener (this);
    listenedParent = nullptr;
    desktop.removeGlobalMouseListener (this);
    enabled = false;
}

juce::String TooltipBox::getTipFor (juce::Component& component)
{
    // On X11 a plug-in's window sits inside the host's and never becomes "the foreground
    // process" by itself: only the standalone application asks whether it is in front.
    if (juce::JUCEApplicationBase::isStandaloneApp() && ! juce::Process::isForegroundProcess())
        return {};

    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || component.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
        return client->getTooltip();

    return {};
}

void TooltipBox::tick()
{
    const auto mouseSource = juce::Desktop::getInstance().getMainMouseSource();
    auto* hovered = mouseSource.isTouch() ? nullptr : mouseSource.getComponentUnderMouse();

    // A manual tip suspends all hover logic below until it is hidden.
    if (manuallyShownTip.isNotEmpty())
    {
        if (dismissalMouseEventOccurred || hovered == nullptr)
            hideTip();
        return;
    }

    // The pointer is over another window: this tick changes nothing, and a tip already showing
    // stays.
    if (hovered != nullptr && getParentComponent() != nullptr && hovered->getPeer() != getPeer())
        return;

    const auto newTip = hovered != nullptr ? getTipFor (*hovered) : juce::String();
    const auto mousePos = mousePosition;
    // Distance is measured from one tick to the next: 10 pixels do not count as moving, 13 do.
    // Slow drifting therefore does not restart the delay.
    const auto moved = mousePos.getDistanceFrom (lastMousePos) > 12.0f;
    lastMousePos = mousePos;

    const auto changed = newTip != lastTipUnderMouse || hovered != lastComponentUnderMouse.getComponent();
    lastComponentUnderMouse = hovered;
    lastTipUnderMouse = newTip;

    const auto time = now();

    // The delay counts from here, so a new control, a dismissal or a clear move starts the wait
    // again.
    if (changed || dismissalMouseEventOccurred || moved)
        lastCompChangeTime = time;

    auto showHoverTip = [&]
    {
        if (mouseSource.getLastMouseDownPosition() != lastMousePos)
            showTip (newTip, mousePos, false);
    };

    // With a tip hidden at 1000, a tick at 1040 still takes this branch and shows a changed tip
    // without delay; at 1050 the full delay applies again.
    if (isVisible() || time < lastHideTime + (juce::uint32) quickSwitchMs)
    {
        if (hovered == nullptr || dismissalMouseEventOccurred || newTip.isEmpty())
            hideTip();
        else if (changed)
            showHoverTip();
    }
    else if (newTip.isNotEmpty() && newTip != tipShowing && time > lastCompChangeTime + (juce::uint32) tipDelay)
    {
        // The comparison is strict: with a delay of 700 and the last change at 1000, the tip
        // appears on the first tick after 1700.
        showHoverTip();
    }
}

void TooltipBox::displayTip (juce::Point<int> screenPosition, const juce::String& text)
{
    if (text.isNotEmpty())
        showTip (text, screenPosition.toFloat(), true);
}

void TooltipBox::showTip (const juce::String& text, juce::Point<float> position, bool manual)
{
    if (reentrant)
        return;

    // Placing and showing the box can call back into it, for instance through mouseEnter; a nested
    // showTip or hideTip returns at once.
    const juce::ScopedValueSetter<bool> guard (reentrant, true);
    const auto screenPos = position.roundToInt();

    if (tipShowing != text)
    {
        tipShowing = text;
        // Needed when the new text gets the same bounds, as nothing else would then redraw the
        // box.
        repaint();
    }

    if (auto* parent = getParentComponent())
    {
        // The look-and-feel places the tip in the parent's coordinates, so the screen position is
        // converted first.
        setBounds (getLookAndFeel().getTooltipBounds (text, parent->getLocalPoint (nullptr, screenPos), parent->getLocalBounds()));
        setVisible (true);
    }
    else
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPos);
        // Stands in when no display is found for the point.
        const auto area = display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1200, 750);
        setBounds (getLookAndFeel().getTooltipBounds (text, screenPos, area));
        setVisible (true);
        addToDesktop (juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary
                      | juce::ComponentPeer::windowIgnoresKeyPresses | juce::ComponentPeer::windowIgnoresMouseClicks);
    }

    toFront (false);
    manuallyShownTip = manual ? text : juce::String();
    dismissalMouseEventOccurred = false;
}

void TooltipBox::hideTip()
{
    // Leaving early keeps lastHideTime as it is. tick calls this repeatedly while no tip is
    // wanted, and a fresh time on each call would never let the quick switch period end.
    if (! isVisible() || reentrant)
        return;

    // Cleared so that the same text counts as new for tick and can show again.
    tipShowing = {};
    manuallyShownTip = {};
    dismissalMouseEventOccurred = false;
    removeFromDesktop();
    setVisible (false);
    lastHideTime = now();
}

void TooltipBox::paint (juce::Graphics& g)
{
    getLookAndFeel().drawTooltip (g, tipShowing, getWidth(), getHeight());
}

void TooltipBox::mouseEnter (const juce::MouseEvent& e)
{
    noteMousePosition (e);

    // The pointer reached the tip itself, which would cover what lies beneath.
    if (e.eventComponent == this)
        hideTip();
}

void TooltipBox::mouseMove (const juce::MouseEvent& e)      { noteMousePosition (e); }
void TooltipBox::mouseDrag (const juce::MouseEvent& e)      { noteMousePosition (e); }
void TooltipBox::mouseUp (const juce::MouseEvent& e)        { noteMousePosition (e); }

void TooltipBox::noteMousePosition (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr)
        mousePosition = e.eventComponent->localPointToGlobal (e.position);
}

void TooltipBox::mouseDown (const juce::MouseEvent& e)
{
    noteMousePosition (e);

    // Only marks the tip; the next tick hides it. Without a visible tip the flag stays down, so an
    // earlier click cannot dismiss a later tip.
    if (isVisible())
        dismissalMouseEventOccurred = true;
}

void TooltipBox::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    if (isVisible())
        dismissalMouseEventOccurred = true;
}

float TooltipBox::getDesktopScaleFactor() const
{
    // The tip takes the scale of the component it describes, or the default when there is none.
    if (lastComponentUnderMouse != nullptr)
        return juce::Component::getApproximateScaleFactorForComponent (lastComponentUnderMouse.getComponent());
    return juce::Component::getDesktopScaleFactor();
}

std::unique_ptr<juce::AccessibilityHandler> TooltipBox::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}
