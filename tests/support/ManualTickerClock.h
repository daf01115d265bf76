// The shared tick's clock moved by hand (core/SharedTicker): tests advance it and fire the
// ticker's own timer or a window's frame themselves, so what runs on which tick does not depend
// on the machine's speed. Restores the system clock when it goes.
#pragma once

#include "core/SharedTicker.h"

struct ManualTickerClock
{
    ManualTickerClock()    { ticker->setClockForTests ([this] { return timeMs; }); }
    ~ManualTickerClock()   { ticker->setClockForTests (nullptr); }

    // Moves the clock on and fires the ticker's own timer, as the timer thread would.
    void ownTimerAfter (double ms)
    {
        timeMs += ms;
        ticker->ownTimerFired();
    }

    // Moves the clock on by one vertical blank of a window.
    void frameAfter (double ms)
    {
        timeMs += ms;
        ticker->frameArrived();
    }

    // Own-timer ticks at the ticker's current interval until it settles on a slow one.
    void idleUntilSlow()
    {
        for (int i = 0; i < 2 * SharedTicker::idleTicksBeforeSlowing && ticker->getOwnInterval() < SharedTicker::idleTickMs; ++i)
            ownTimerAfter (ticker->getOwnInterval());
    }

    juce::SharedResourcePointer<SharedTicker> ticker;
    double timeMs = juce::Time::getMillisecondCounterHiRes();   // where running timers were started
};
