#include "core/PromptThreadStop.h"

#include <chrono>
#include <thread>

bool PromptThreadStop::stop (juce::Thread& thread, int timeoutMilliseconds)
{
    thread.signalThreadShouldExit();
    thread.notify();

    // A thread that checks for exit between short steps ends within microseconds.
    const auto yieldUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (2);
    while (thread.isThreadRunning() && std::chrono::steady_clock::now() < yieldUntil)
        std::this_thread::yield();

    return thread.stopThread (timeoutMilliseconds);
}
