// Whether a component and all its parents are visible up to a window: the check a timer makes
// on every tick. juce::Component::isShowing asks the X server whether the window is minimised
// on Linux, a round trip that puts the message thread to sleep on every call; this does not
// (a minimised window's components count as visible). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

inline bool isVisibleInWindow (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        if (c->getParentComponent() == nullptr)
            return c->getPeer() != nullptr;
    }
    return false;
}
