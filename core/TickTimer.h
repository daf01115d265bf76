// A timer on the instrument's shared tick (SharedTicker), with juce::Timer's calls: it fires on
// the first tick at least its interval after the last call, so several of them share one wake-up
// of the message thread. Intervals are met to within half a frame; shorter ones than the frame
// interval are not offered.
//
// A steady timer (the default) keeps the shared tick at the frame interval while it runs. An
// idling timer is a poll of what another thread hands over: it calls foundWork() from its callback
// when it had something to do, and lets the tick slow down after a while without work.
//
// Message thread only.
#pragma once

#include <juce_events/juce_events.h>
#include <functional>

#include "core/SharedTicker.h"

class TickTimer
{
public:
    enum class Pace { steady, idling };

    explicit TickTimer (Pace pace = Pace::steady);
    virtual ~TickTimer();

    void startTimer (int intervalMs);               // restarts the count when running
    void startTimerHz (int timesPerSecond)          { startTimer (timesPerSecond > 0 ? 1000 / timesPerSecond : 0); }
    void stopTimer();
    bool isTimerRunning() const noexcept            { return intervalMs > 0; }
    int getTimerInterval() const noexcept           { return intervalMs; }

    // Calls onTick unless overridden.
    virtual void timerCallback()                    { if (onTick) onTick(); }
    std::function<void()> onTick;

    // From an idling timer's callback: it handed something over, so the tick stays fast.
    void foundWork() noexcept                       { workFound = true; }

    // The shared tick this timer runs on (tests and benchmarks read its state).
    SharedTicker& getTicker() noexcept              { return *ticker; }

private:
    friend class SharedTicker;

    juce::SharedResourcePointer<SharedTicker> ticker;
    const Pace pace;
    int intervalMs = 0;
    double lastCallMs = 0.0;
    bool workFound = false;

    JUCE_DECLARE_NON_COPYABLE (TickTimer)
};
