// Ends the process, naming the run, the step and what the step was doing, when one step of a
// long run takes far too long (a hang), so that a hang is reported by the test itself and never
// left to CTest's kill, which says nothing. "Far too long" follows the run's own pace: a slow
// machine (a busy one, a sanitizer build) is slower at every step, and slowest of all at the
// steps that repaint the most, so the limit of a step is the larger of a floor and paceFactor
// times the slowest step the run has finished. It is never later than the deadline, if any:
// run under CTest, the test's own time limit less a margin (testDeadline()).
// Owns its watching thread; stepStarted is called by the thread that runs the steps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class StepWatchdog
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int paceFactor = 10;
    static constexpr int exitCode = 3;

    // runName opens the report (e.g. "Editor stress, seed 7").
    StepWatchdog (std::string runName, std::chrono::milliseconds floor, std::optional<Clock::time_point> deadline);
    ~StepWatchdog();

    // The step before, if any, has ended; this one starts now. What it does goes into the report.
    void stepStarted (int step, std::string what);

    // How long a step may take after steps of which the slowest took that long. Pure function.
    static std::chrono::milliseconds limitAfter (std::chrono::milliseconds floor,
                                                 std::chrono::milliseconds slowestEarlierStep);

    // The time the steps must end by so that CTest's limit of this test (which CTest hands over
    // in RIMBALTO_TEST_TIMEOUT_SECONDS, tests/CMakeLists.txt) never comes first: the process's
    // start plus that limit, less a tenth of it and at least 15 s. None outside CTest.
    static std::optional<Clock::time_point> testDeadline();
    static Clock::time_point deadlineWithin (Clock::time_point start, std::chrono::seconds testLimit);

private:
    void run();

    const std::string name;
    const std::chrono::milliseconds floor;
    const std::optional<Clock::time_point> deadline;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    int currentStep = -1;
    std::string currentWhat = "start";
    Clock::time_point stepStart = Clock::now();
    std::chrono::milliseconds slowestStep { 0 };
    std::thread thread;
};
