#include "core/SharedTicker.h"
#include "core/TickTimer.h"

#include <algorithm>
#include <limits>

namespace
{
    // A timer is due this much before its interval has passed, so that a 20 ms timer fires on
    // every second blank at 100 Hz and on every blank at 60 Hz, whatever the jitter of delivery.
    constexpr double dueSlackMs = 5.0;
}

SharedTicker::~SharedTicker()
{
    stopTimer();
}

bool SharedTicker::isRunningOnFrames() const
{
    return framesLive (now());
}

void SharedTicker::frameArrived()
{
    const auto timeMs = now();
    lastFrameMs = timeMs;
    if (frameGapOver (timeMs))
        tick (timeMs);
    scheduleOwnTimer (timeMs);
}

void SharedTicker::framePainted (const void* window, double costMs)
{
    const auto timeMs = now();
    lastPaintedMs = timeMs;

    // Each window keeps its own gap: a slow frame widens it at once, a quicker one narrows it to
    // a quarter at most, so one quick frame among slow ones does not bring the full pace back.
    // The pause is what the windows' gaps come to together: with several editors open, one tick
    // makes each of them paint, so a quick editor's frame must not shorten the pause a slow one
    // needs. A window that has not painted for the longest gap costs nothing any more.
    const auto cost = juce::jlimit (0.0, longestFrameGapMs, costMs);
    auto found = std::find_if (windowGaps.begin(), windowGaps.end(), [window] (const auto& w) { return w.window == window; });
    if (found == windowGaps.end())
        found = windowGaps.insert (windowGaps.end(), { window, 0.0, timeMs });
    found->gapMs = std::max (cost, 0.25 * found->gapMs);
    found->lastPaintedMs = timeMs;

    windowGaps.erase (std::remove_if (windowGaps.begin(), windowGaps.end(),
                                      [timeMs] (const auto& w) { return timeMs - w.lastPaintedMs > longestFrameGapMs; }),
                      windowGaps.end());
    double sum = 0.0;
    for (const auto& w : windowGaps)
        sum += w.gapMs;
    frameGapMs = std::min (sum, longestFrameGapMs);
}

double SharedTicker::now() const
{
    return testClock != nullptr ? testClock() : juce::Time::getMillisecondCounterHiRes();
}

void SharedTicker::ownTimerFired()
{
    const auto timeMs = now();

    // Frames still arrive (each one puts this guard off): they tick.
    if (framesLive (timeMs))
        return;

    // A frame that outlasted the stall time looks like frames that stopped; its gap still holds.
    if (frameGapOver (timeMs))
        tick (timeMs);
    scheduleOwnTimer (timeMs);
}

void SharedTicker::add (TickTimer& timer)
{
    if (std::find (timers.begin(), timers.end(), &timer) == timers.end())
        timers.push_back (&timer);

    // A new steady timer asks for frame ticks again; so does a poll that starts.
    ticksWithoutWork = 0;
    if (! ticking)
        scheduleOwnTimer (now());
}

void SharedTicker::remove (TickTimer& timer)
{
    const auto found = std::find (timers.begin(), timers.end(), &timer);
    if (found == timers.end())
        return;

    if (ticking)
    {
        *found = nullptr;   // compacted when the tick ends
        removedWhileTicking = true;
        return;
    }

    timers.erase (found);
    scheduleOwnTimer (now());
}

void SharedTicker::intervalChanged()
{
    if (! ticking)
        scheduleOwnTimer (now());
}

void SharedTicker::tick (double timeMs)
{
    if (ticking)   // a callback that runs a nested message loop
        return;

    // A callback may delete the last timer, and with it this ticker.
    juce::SharedResourcePointer<SharedTicker> keepAlive;
    ticking = true;
    bool work = false;

    // By index: callbacks may start timers (appended) or stop and delete them (nulled).
    for (size_t i = 0; i < timers.size(); ++i)
    {
        auto* timer = timers[i];
        if (timer == nullptr || timer->intervalMs <= 0 || timeMs - timer->lastCallMs < (double) timer->intervalMs - dueSlackMs)
            continue;

        timer->lastCallMs = timeMs;
        timer->workFound = false;
        timer->timerCallback();

        if (timers[i] == timer && timer->workFound)
            work = true;
    }

    ticking = false;

    if (removedWhileTicking)
    {
        removedWhileTicking = false;
        timers.erase (std::remove (timers.begin(), timers.end(), nullptr), timers.end());
    }

    ticksWithoutWork = work ? 0 : std::min (ticksWithoutWork + 1, idleTicksBeforeSlowing);
}

void SharedTicker::scheduleOwnTimer (double timeMs)
{
    int period = std::numeric_limits<int>::max();
    const bool idle = ticksWithoutWork >= idleTicksBeforeSlowing;

    for (auto* timer : timers)
        if (timer != nullptr && timer->intervalMs > 0)
            period = std::min (period, timer->pace == TickTimer::Pace::idling && idle ? std::max (timer->intervalMs, idleTickMs)
                                                                                    : timer->intervalMs);

    if (period == std::numeric_limits<int>::max())
    {
        stopTimer();
        return;
    }

    if (framesLive (timeMs))
    {
        // Put the guard off by a full stall time on every frame; it fires only if they stop.
        startTimer (frameStallMs);
        return;
    }

    period = std::max (period, frameMs);
    if (getTimerInterval() != period)
        startTimer (period);
}
