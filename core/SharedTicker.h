// The one clock behind the instrument's periodic message-thread work: the engine's hand-over
// polls, the settings' and the host-notification polls and the editor's moving displays all run
// as TickTimers on it, so the process wakes once per tick for all of them instead of once per
// timer (JUCE's timer thread does not keep timers of different start times in step, so separate
// timers of one interval each cost their own wake-up).
//
// While an editor is on screen its frame source passes every vertical blank of its window here
// (JUCE's window peer wakes the message thread for those anyway, on Linux 60 or 100 times a
// second): the ticks ride on those wake-ups and the own timer only stands guard, firing if the
// frames stop. Without frames the own timer ticks at the frame interval while any steady timer
// runs or an idling one found work lately, and slows to idleTickMs once every running timer is an
// idling poll that has found nothing for idleTicksBeforeSlowing ticks. An idling poll reads the
// atomics the audio thread leaves for it on every tick, slow ones too, so nothing handed over is
// lost; it is only picked up later (nothing audible passes here: notes reach the audio thread
// through its own queues).
//
// Slow frames: a window reports what each painted frame cost the message thread (from its blank
// to the end of its paint), and after a frame the tick waits at least as long as the windows'
// latest frames took together before it runs the timers, so the displays repaint less often and
// the message thread is free at least half the time however many editors are open (one tick asks
// every editor's displays to repaint, and each window paints its share on the same thread). A host drains the plug-in's message queue until it finds it empty; if every
// blank brought a frame that outlasts the blank period (a large window, a slow machine, a debug
// or sanitized build), the queue would never run empty and the host's own loop would stand still.
//
// Process-wide: every instance's timers share it (juce::SharedResourcePointer). Message thread only.
#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <vector>

class TickTimer;

class SharedTicker final : private juce::Timer
{
public:
    static constexpr int frameMs = 20;                   // the editor's displays and the hand-overs
    static constexpr int idleTickMs = 100;               // nothing to hand over, no display running
    static constexpr int idleTicksBeforeSlowing = 25;    // half a second of frames without work
    static constexpr int frameStallMs = 100;             // frames missing this long: own timer again
    static constexpr double longestFrameGapMs = 1000.0;  // the pause after a frame, however slow it was

    SharedTicker() = default;
    ~SharedTicker() override;

    // [message] One vertical blank of a window that shows an editor.
    void frameArrived();

    // [message] What the own timer does when it fires: a tick unless frames arrive.
    void ownTimerFired();

    // [message] A window (any key that names it) has painted a frame that cost the message
    // thread this long; the windows' costs add up.
    void framePainted (const void* window, double costMs);

    // How long after the last painted frame the timers wait before they run again (tests).
    double getFrameGapMs() const noexcept   { return frameGapMs; }

    // The own timer's current interval, 0 while stopped (tests and benchmarks).
    int getOwnInterval() const noexcept   { return getTimerInterval(); }
    bool isRunningOnFrames() const;
    double now() const;   // the clock the timers are counted on, in milliseconds

    // Tests: the clock in milliseconds the ticker reads instead of the system's. Frame times
    // taken on the other clock mean nothing on this one.
    void setClockForTests (std::function<double()> clock)
    {
        testClock = std::move (clock);
        lastPaintedMs = -1.0e9;
        frameGapMs = 0.0;
        windowGaps.clear();
    }

private:
    friend class TickTimer;

    void add (TickTimer&);
    void remove (TickTimer&);
    void intervalChanged();
    void tick (double timeMs);
    void timerCallback() override   { ownTimerFired(); }
    void scheduleOwnTimer (double timeMs);
    bool framesLive (double timeMs) const   { return timeMs - lastFrameMs < (double) frameStallMs; }
    bool frameGapOver (double timeMs) const { return timeMs - lastPaintedMs >= frameGapMs; }

    std::vector<TickTimer*> timers;
    bool ticking = false, removedWhileTicking = false;
    int ticksWithoutWork = 0;
    double lastFrameMs = -1.0e9;
    double lastPaintedMs = -1.0e9, frameGapMs = 0.0;
    struct WindowGap { const void* window; double gapMs, lastPaintedMs; };
    std::vector<WindowGap> windowGaps;   // each painting window's share of the pause
    std::function<double()> testClock;

    JUCE_DECLARE_NON_COPYABLE (SharedTicker)
};
