// Tells its owner whenever the watched component has started or stopped showing (its own or any
// parent's visibility, its parents or its window changed), so that views run their timers only
// while they can be seen. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class ShowingWatcher final : private juce::ComponentMovementWatcher
{
public:
    // onChange receives isShowing() of the component; it is called once at the start too.
    ShowingWatcher (juce::Component& component, std::function<void (bool)> onChange);

    // Asks again (owners call it from visibilityChanged, which the watcher does not see for the
    // component itself before it has a parent).
    void check();

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override            { check(); }
    void componentVisibilityChanged() override      { check(); }

    juce::Component& watched;
    std::function<void (bool)> onChange;
    int lastState = -1;
};
