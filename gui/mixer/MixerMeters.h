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

// One poll step over strips that have getMeter(): every counter counts down; meters whose source
// reported audio repaint (one scrolled out of view repaints nothing: its area is clipped away).
template <typename StripList>
int pollStripMeters (const juce::Component& owner, StripList& strips)
{
    if (! isVisibleInWindow (owner))
        return 0;
    int repainted = 0;
    for (auto& strip : strips)
        if (strip->getMeter().pollRepaint())
            ++repainted;
    return repainted;
}
