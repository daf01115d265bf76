// Ends the process, naming the seed and the step, when one step of a long random run takes far
// too long (a hang). "Far too long" follows the run's own pace: a slow machine (a busy one, a
// sanitizer build) is slower at every step, and slowest of all at the steps that repaint the
// most, so the limit of a step is the larger of a floor and paceFactor times the slowest step
// the run has finished. Owns its watching thread; stepStarted is called by the thread that
// runs the steps.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class StepWatchdog
{
public:
    static constexpr int paceFactor = 10;

    StepWatchdog (int seedToReport, int floorSeconds);
    ~StepWatchdog();

    // The step before, if any, has ended; this one starts now.
    void stepStarted (int step, const char* action);

    // How long a step may take after steps of which the slowest took that long. Pure function.
    static std::chrono::milliseconds limitAfter (std::chrono::milliseconds floor,
                                                 std::chrono::milliseconds slowestEarlierStep);

private:
    void run();

    const int seed;
    const std::chrono::milliseconds floor;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    int currentStep = -1;
    const char* currentAction = "start";
    std::chrono::steady_clock::time_point stepStart = std::chrono::steady_clock::now();
    std::chrono::milliseconds slowestStep { 0 };
    std::thread thread;
};
