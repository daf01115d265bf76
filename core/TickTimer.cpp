/*
 * A timer joins the shared ticker on its first start, stays registered through restarts and leaves
 * when stopped or destroyed.
 */
#include "core/TickTimer.h"

TickTimer::TickTimer (Pace paceToUse) : pace (paceToUse)
{
}

TickTimer::~TickTimer()
{
    stopTimer();
}

void TickTimer::startTimer (int newIntervalMs)
{
    if (newIntervalMs <= 0)
    {
        stopTimer();
        return;
    }

    // Read before intervalMs changes, because a positive interval is what marks the timer as
    // running.
    const bool wasRunning = isTimerRunning();
    intervalMs = newIntervalMs;
    lastCallMs = ticker->now();

    if (wasRunning)
        ticker->intervalChanged();
    else
        ticker->add (*this);
}

void TickTimer::stopTimer()
{
    if (! isTimerRunning())
        return;

    intervalMs = 0;
    ticker->remove (*this);
}
