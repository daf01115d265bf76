// A small modal window that shows a component (a colour selector, a velocity editor) beside
// the control that opened it: no arrow, a plain rectangle placed below, right of, left of or
// above the control, whichever keeps it nearest to the control inside the editor (or screen).
// A click outside or ESC closes it at once; a click on the opening control closes it too, but
// only once 200 ms have passed (so the click that opened it cannot close it again); it also
// closes when the application loses the foreground.
//
// launchCallOutPopup opens it and hands the content to a CallOutPopupCallback, which owns
// content and popup and which the modal manager deletes when the popup leaves the modal state
// (popup first, then content). Callers keep no pointer to either. Timers: the callback's
// 200 ms foreground poll; the popup's 100 ms one-shot that brings a desktop popup to the front.
// Message thread only.
#pragma once

#include <functional>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

class CallOutPopup : public juce::Component,
                     private juce::Timer
{
public:
    static constexpr int dismissCommandId = 1334026315;
    static constexpr int targetClickGuardMs = 200;

    // With a parent the popup is its child and stays inside its bounds; without one it is a
    // desktop window inside the display that holds the target area (screen coordinates).
    CallOutPopup (juce::Component& content, juce::Rectangle<int> targetArea, juce::Component* parent);
    ~CallOutPopup() override;

    // Places the popup by the candidates below, right, left and above the target: the one whose
    // position (kept inside the available area) is nearest to its anchor wins; one that cannot
    // be placed without being pushed off its side scores 1000 more; the first wins ties.
    void updatePosition (juce::Rectangle<int> targetArea, juce::Rectangle<int> availableArea);

    // Closes the popup through the message queue.
    void dismiss();

    // A click outside (at a point of the parent's or screen coordinates) at a given time: on the
    // target area it dismisses once the guard time has passed, anywhere else it closes at once.
    void handleOutsideClick (juce::Point<int> position, juce::Time now);

    juce::Point<float> getTargetPoint() const noexcept { return targetPoint; }
    juce::Rectangle<int> getTargetArea() const noexcept { return targetArea; }
    juce::Time getCreationTime() const noexcept { return creationTime; }
    juce::Component& getContent() noexcept { return content; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void lookAndFeelChanged() override;
    void childBoundsChanged (juce::Component* child) override;
    bool hitTest (int x, int y) override;
    void inputAttemptWhenModal() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void handleCommandMessage (int commandId) override;

private:
    void timerCallback() override;
    void rebuildOutline();
    void close();

    juce::Component& content;
    juce::Path outline;
    juce::Point<float> targetPoint;
    juce::Rectangle<int> availableArea, targetArea;
    juce::Time creationTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CallOutPopup)
};

class CallOutPopupCallback : public juce::ModalComponentManager::Callback,
                             private juce::Timer
{
public:
    static constexpr int foregroundPollMs = 200;

    CallOutPopupCallback (std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                          juce::Component* parent);

    void modalStateFinished (int) override {}

    // The foreground poll: dismisses the popup once the application, having had the foreground
    // while it was open, has lost it (public so tests step it).
    void timerCallback() override;

    // Tests answer whether the application is in the foreground; null restores the system's answer.
    static void setForegroundCheckForTesting (std::function<bool()> check);

    CallOutPopup& getPopup() noexcept { return popup; }

private:
    std::unique_ptr<juce::Component> content;
    CallOutPopup popup;
    bool seenInForeground = false;

    JUCE_DECLARE_NON_COPYABLE (CallOutPopupCallback)
};

// Opens a call-out for the content (sized by the caller) beside the target area (in the
// parent's coordinates, or the screen's without a parent), modal with keyboard focus. The
// returned callback is owned by the modal manager and lives as long as the popup.
CallOutPopupCallback* launchCallOutPopup (std::unique_ptr<juce::Component> content, juce::Rectangle<int> targetArea,
                                          juce::Component* parent);
