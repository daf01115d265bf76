// What the mixer's strips and sections share about their meters: the skin's meter colours, and
// the frame-interval poll of a row of strips that runs only while its owner shows (asked with
// isVisibleInWindow, not juce::Component::isShowing). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "core/TickTimer.h"
#include "gui/kit/FrameInterval.h"
#include "gui/kit/SkinManager.h"
#include "gui/kit/VisibleInWindow.h"
#include "gui/mixer/LevelMeter.h"

inline void applyMeterSkinColours (tavi::LevelMeter& meter, const Skin& skin)
{
    meter.setColour (tavi::LevelMeter::backgroundColourId, skin.lcdBackground);
    meter.setColour (tavi::LevelMeter::clipColourId, skin.muteColor);
    meter.setColour (tavi::LevelMeter::reductionColourId, skin.muteColor);
    meter.setColour (tavi::LevelMeter::barColourId, skin.mainColor);
    meter.repaint();
}

// Starts (one frame interval) or stops a section's meter poll.
inline void switchMeterPoll (TickTimer& poll, bool shouldPoll)
{
    if (shouldPoll && ! poll.isTimerRunning())
        poll.startTimer (guiFrameIntervalMs);
    else if (! shouldPoll)
        poll.stopTimer();
}

// The part of a component that lies inside all its parents, in its own coordinates: the slice
// of a row that its scrolling viewport shows.
inline juce::Rectangle<int> areaInsideParents (const juce::Component& component)
{
    auto area = component.getLocalBounds();
    for (auto* parent = component.getParentComponent(); parent != nullptr && ! area.isEmpty(); parent = parent->getParentComponent())
        area = area.getIntersection (component.getLocalArea (parent, parent->getLocalBounds()));
    return area;
}

// One poll step over strips that have getMeter(): the counters of the strips in view count down;
// meters whose source reported audio repaint. Strips scrolled out of view are left alone (a
// scroll repaints them as they come in): on a machine whose caches others keep busy, each
// meter's poll costs its reads of memory, and most strips are out of view.
template <typename StripList>
int pollStripMeters (const juce::Component& owner, StripList& strips)
{
    if (! isVisibleInWindow (owner))
        return 0;
    const auto inView = areaInsideParents (owner);
    int repainted = 0;
    for (auto& strip : strips)
        if (strip->getBoundsInParent().intersects (inView) && strip->getMeter().pollRepaint())
            ++repainted;
    return repainted;
}
