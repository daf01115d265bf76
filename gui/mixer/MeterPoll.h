// What the mixer's meter polls ask before each tick: is this component visible all the way up
// to a window? Unlike juce::Component::isShowing it asks nothing of the window system (on Linux
// that is a round trip to the X server per call), so a 16 ms poll stays cheap.
// Message thread only.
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
