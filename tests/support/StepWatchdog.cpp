#include "StepWatchdog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

StepWatchdog::StepWatchdog (int seedToReport, int floorSeconds)
    : seed (seedToReport), floor (std::chrono::seconds (floorSeconds))
{
    thread = std::thread ([this] { run(); });
}

StepWatchdog::~StepWatchdog()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        finished = true;
    }
    wake.notify_all();
    thread.join();
}

void StepWatchdog::stepStarted (int step, const char* action)
{
    std::lock_guard<std::mutex> lock (mutex);
    const auto now = std::chrono::steady_clock::now();
    if (currentStep >= 0)
        slowestStep = std::max (slowestStep, std::chrono::duration_cast<std::chrono::milliseconds> (now - stepStart));
    currentStep = step;
    currentAction = action;
    stepStart = now;
}

std::chrono::milliseconds StepWatchdog::limitAfter (std::chrono::milliseconds floorLimit,
                                                    std::chrono::milliseconds slowestEarlierStep)
{
    return std::max (floorLimit, slowestEarlierStep * paceFactor);
}

void StepWatchdog::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    while (! finished)
    {
        wake.wait_for (lock, std::chrono::milliseconds (500));
        const auto limit = limitAfter (floor, slowestStep);
        if (! finished && std::chrono::steady_clock::now() - stepStart > limit)
        {
            std::fprintf (stderr, "Editor stress: step %d (%s) still running after %.0f s (the slowest step before it took %.1f s): seed %d\n",
                          currentStep, currentAction, (double) limit.count() / 1000.0,
                          (double) slowestStep.count() / 1000.0, seed);
            std::fflush (stderr);
            std::_Exit (3);
        }
    }
}
