/*
 * Compares isShowing() with the last answer and calls back only on a difference; the starting -1
 * matches neither, which forces the first call.
 */
#include "gui/kit/ShowingWatcher.h"

ShowingWatcher::ShowingWatcher (juce::Component& component, std::function<void (bool)> callback)
    : juce::ComponentMovementWatcher (&component), watched (component), onChange (std::move (callback))
{
    check();
}

void ShowingWatcher::check()
{
    const int showing = watched.isShowing() ? 1 : 0;
    if (showing == lastState)
        return;
    lastState = showing;
    if (onChange)
        onChange (showing == 1);
}
