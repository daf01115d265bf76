/*
 * A second thread wakes about every 100 ms and compares the running time of the current step with
 * its limit; once past it, a report goes to stderr and the process ends. stepStarted and that
 * thread share the step's data under one mutex. The destructor sets the finished flag, wakes the
 * thread and joins it.
 */
#include "StepWatchdog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Taken when the test program is loaded: CTest's limit counts from the process's start.
const StepWatchdog::Clock::time_point processStart = StepWatchdog::Clock::now();

double seconds (StepWatchdog::Clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}
} // namespace

StepWatchdog::StepWatchdog (std::string runName, std::chrono::milliseconds floorLimit,
                            std::optional<Clock::time_point> stepsDeadline)
    : name (std::move (runName)), floor (floorLimit), deadline (stepsDeadline)
{
    // Started in the body, when every member that run() reads is initialised.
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

void StepWatchdog::stepStarted (int step, std::string what)
{
    std::lock_guard<std::mutex> lock (mutex);
    const auto now = Clock::now();
    // Before the first step currentStep is -1, so time spent on set-up does not raise the pace.
    if (currentStep >= 0)
        slowestStep = std::max (slowestStep, std::chrono::duration_cast<std::chrono::milliseconds> (now - stepStart));
    currentStep = step;
    currentWhat = std::move (what);
    stepStart = now;
}

std::chrono::milliseconds StepWatchdog::limitAfter (std::chrono::milliseconds floorLimit,
                                                    std::chrono::milliseconds slowestEarlierStep)
{
    return std::max (floorLimit, slowestEarlierStep * paceFactor);
}

StepWatchdog::Clock::time_point StepWatchdog::deadlineWithin (Clock::time_point start, std::chrono::seconds testLimit)
{
    // A limit of 60 s leaves 15 s (a tenth is only 6), so steps end by 45 s; 300 s leaves 30.
    const auto margin = std::max<std::chrono::milliseconds> (std::chrono::seconds (15), testLimit / 10);
    return start + testLimit - margin;
}

std::optional<StepWatchdog::Clock::time_point> StepWatchdog::testDeadline()
{
    const char* value = std::getenv ("RIMBALTO_TEST_TIMEOUT_SECONDS");
    // Text that is no number gives 0, which counts as no limit.
    const long limit = value != nullptr ? std::strtol (value, nullptr, 10) : 0;
    if (limit <= 0)
        return std::nullopt;
    return deadlineWithin (processStart, std::chrono::seconds (limit));
}

void StepWatchdog::run()
{
    std::unique_lock<std::mutex> lock (mutex);
    while (! finished)
    {
        wake.wait_for (lock, std::chrono::milliseconds (100));
        if (finished)
            break;

        // slowestStep holds finished steps only, so a hanging step cannot stretch its own limit.
        const auto limit = limitAfter (floor, slowestStep);
        auto end = stepStart + limit;
        const bool atDeadline = deadline.has_value() && *deadline < end;
        if (atDeadline)
            end = *deadline;

        const auto now = Clock::now();
        if (now < end)
            continue;

        char why[64];
        if (atDeadline)
            std::snprintf (why, sizeof (why), "the test's own time limit is near");
        else
            std::snprintf (why, sizeof (why), "a step's limit is %.1f s", seconds (limit));
        std::fprintf (stderr, "%s: step %d (%s) still running after %.1f s: %s (the slowest step before it took %.1f s)\n",
                      name.c_str(), currentStep, currentWhat.c_str(), seconds (now - stepStart), why,
                      seconds (slowestStep));
        std::fflush (stderr);
        // Skips destructors and exit handlers, which could block on the hung step; hence the flush
        // first.
        std::_Exit (exitCode);
    }
}
