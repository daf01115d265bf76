/*
 * Shows a component in a popup next to a target area, either inside a parent or as a temporary
 * desktop window. launchCallOutPopup() creates a callback object that owns both content and popup
 * and enters the popup's modal state. Outside clicks, Escape and the loss of the foreground all
 * end in close(), some of them by way of the message queue. Leaving the modal state lets JUCE
 * delete the callback object, and the popup and its content go with it.
 */
#include "gui/kit/CallOutPopup.h"

namespace
{
std::function<bool()>& foregroundCheck()
{
    static std::function<bool()> check;
    return check;
}

// A desktop popup must stay above any of the instrument's windows that float on top.
bool anyWindowOnTop()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isAlwaysOnTop())
            return true;
    return false;
}

bool isApplicationInForeground()
{
    if (auto& check = foregroundCheck())
        return check();
    return juce::Process::isForegroundProcess();
}
}

// The area is in the parent's coordinates when there is a parent, otherwise in screen coordinates.
// The content is held by reference and its size becomes the popup's size.
CallOutPopup::CallOutPopup (juce::Component& contentToShow, juce::Rectangle<int> area, juce::Component* parent)
    : content (contentToShow)
{
    addAndMakeVisible (content);

    if (parent != nullptr)
    {
        // Added hidden and shown only once placed, so it does not appear at a wrong position
        // first.
        parent->addChildComponent (this);
        updatePosition (area, parent->getLocalBounds());
        setVisible (true);
    }
    else
    {
        setAlwaysOnTop (anyWindowOnTop());
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area);
        updatePosition (area, display != nullptr ? display->userArea : area);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        startTimer (100);
    }

    creationTime = juce::Time::getCurrentTime();
}

CallOutPopup::~CallOutPopup()
{
    stopTimer();
}

// Tries the target's sides in the order below, right, left, above. Each line holds the centres at
// which the popup would touch that side; the candidate closest to its anchor wins, and a tie goes
// to the earlier side. For a target at (100, 100) sized 40 by 20, an 80 by 60 popup and 400 by 300
// of space, below and above both score 30, so the popup goes below, at (80, 120).
void CallOutPopup::updatePosition (juce::Rectangle<int> newTargetArea, juce::Rectangle<int> newAvailableArea)
{
    targetArea = newTargetArea;
    availableArea = newAvailableArea;

    juce::Rectangle<int> newBounds (content.getWidth(), content.getHeight());
    const int hw = newBounds.getWidth() / 2;
    const int hh = newBounds.getHeight() / 2;
    const auto fw = (float) hw, fh = (float) hh;

    const juce::Point<float> anchors[4] { { (float) targetArea.getCentreX(), (float) targetArea.getBottom() },
                                          { (float) targetArea.getRight(), (float) targetArea.getCentreY() },
                                          { (float) targetArea.getX(), (float) targetArea.getCentreY() },
                                          { (float) targetArea.getCentreX(), (float) targetArea.getY() } };

    const juce::Line<float> lines[4] { { anchors[0].translated (-fw, fh), anchors[0].translated (fw, fh) },
                                       { anchors[1].translated (fw, -fh), anchors[1].translated (fw, fh) },
                                       { anchors[2].translated (-fw, -fh), anchors[2].translated (-fw, fh) },
                                       { anchors[3].translated (-fw, -fh), anchors[3].translated (fw, -fh) } };

    // The popup fits entirely when its centre lies in this area.
    const auto centreArea = availableArea.reduced (hw, hh).toFloat();
    const auto targetCentre = targetArea.getCentre().toFloat();
    float nearest = 1.0e9f;

    for (int i = 0; i < 4; ++i)
    {
        const juce::Line<float> constrained (centreArea.getConstrainedPoint (lines[i].getStart()),
                                             centreArea.getConstrainedPoint (lines[i].getEnd()));
        const auto centre = constrained.findNearestPointTo (targetCentre);
        float score = centre.getDistanceFrom (anchors[i]);
        // The penalty makes a side without room a last resort. With the target of the example
        // moved down to y 270, below scores 1020 and above 30, so the popup goes above.
        if (! centreArea.intersects (lines[i]))
            score += 1000.0f;

        if (score < nearest)
        {
            nearest = score;
            targetPoint = anchors[i];
            newBounds.setPosition ((int) (centre.x - fw), (int) (centre.y - fh));
        }
    }

    setBounds (newBounds);
}

void CallOutPopup::rebuildOutline()
{
    outline.clear();
    outline.addRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
}

void CallOutPopup::resized()
{
    content.setTopLeftPosition (0, 0);
    rebuildOutline();
    repaint();
}

void CallOutPopup::moved()
{
    rebuildOutline();
    repaint();
}

void CallOutPopup::lookAndFeelChanged()
{
    resized();
}

void CallOutPopup::childBoundsChanged (juce::Component* child)
{
    // Content that changes its own size makes the popup fit and place itself again, using the
    // stored areas.
    if (child == &content)
        updatePosition (targetArea, availableArea);
}

void CallOutPopup::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

bool CallOutPopup::hitTest (int x, int y)
{
    return outline.contains ((float) x, (float) y, 1.0f);
}

void CallOutPopup::inputAttemptWhenModal()
{
    // The click that reached another component; its press position is the mouse source's last
    // mouse-down (the live pointer may already be elsewhere).
    auto position = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition().roundToInt();
    // The mouse source reports screen coordinates, while targetArea is in the parent's when there
    // is one.
    if (auto* parent = getParentComponent())
        position = parent->getLocalPoint (nullptr, position);
    handleOutsideClick (position, juce::Time::getCurrentTime());
}

void CallOutPopup::handleOutsideClick (juce::Point<int> position, juce::Time now)
{
    if (targetArea.contains (position))
    {
        // Dismissed through the queue, so the click cannot reach the control and open it again.
        if ((now - creationTime).inMilliseconds() > targetClickGuardMs)
            dismiss();
        return;
    }

    close();
}

bool CallOutPopup::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }
    return false;
}

void CallOutPopup::dismiss()
{
    // The message arrives on a later turn of the message loop; JUCE drops it if the popup has been
    // deleted by then.
    postCommandMessage (dismissCommandId);
}

void CallOutPopup::handleCommandMessage (int commandId)
{
    juce::Component::handleCommandMessage (commandId);
    if (commandId == dismissCommandId)
        close();
}

void CallOutPopup::close()
{
    // The modal manager finishes and deletes its callback from the message loop, not inside this
    // call, so the popup still exists for the next line.
    exitModalState (0);
    setVisible (false);
}

void CallOutPopup::timerCallback()
{
    // Runs once, 100 ms after a desktop popup was opened, and also gives it the keyboard focus.
    toFront (true);
    stopTimer();
}

//==============================================================================
CallOutPopupCallback::CallOutPopupCallback (std::unique_ptr<juce::Component> contentToOwn,
                                            juce::Rectangle<int> targetArea, juce::Component* parent)
    : content (std::move (contentToOwn)), popup (*content, targetArea, parent)
{
    popup.setVisible (true);
    // From here the modal manager owns this object, so whoever receives the pointer from
    // launchCallOutPopup() must not delete it.
    popup.enterModalState (true, this);
    seenInForeground = isApplicationInForeground();
    startTimer (foregroundPollMs);
}

void CallOutPopupCallback::timerCallback()
{
    // Only a change from foreground to background dismisses: readings of false, false, true, false
    // act on the last one. A popup opened while the application is in the background therefore
    // stays.
    const bool foreground = isApplicationInForeground();
    if (foreground)
        seenInForeground = true;
    else if (seenInForeground)
        popup.dismiss();
}

void CallOutPopupCallback::setForegroundCheckForTesting (std::function<bool()> check)
{
    // An empty function restores the real process check.
    foregroundCheck() = std::move (check);
}

CallOutPopupCallback* launchCallOutPopup (std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                                          juce::Component* parent)
{
    jassert (content != nullptr);
    // Debug builds stop at the assertion above; release builds return nullptr, which callers must
    // expect.
    if (content == nullptr)
        return nullptr;
    return new CallOutPopupCallback (std::move (content), targetArea, parent);
}
