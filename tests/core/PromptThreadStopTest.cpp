// Stopping a thread promptly: it is told to exit and woken, and it always ends its own way,
// never cut short, however long its last step takes.
#include <gtest/gtest.h>

#include <atomic>

#include "core/PromptThreadStop.h"

namespace
{
    // Waits to be woken (or polls), then finishes a last step of the given length.
    struct Worker final : juce::Thread
    {
        explicit Worker (int lastStepMs) : juce::Thread ("prompt stop test"), lastStep (lastStepMs) {}
        ~Worker() override { stopThread (-1); }

        void run() override
        {
            while (! threadShouldExit())
                wait (-1);

            juce::Thread::sleep (lastStep);
            finished.store (true);
        }

        const int lastStep;
        std::atomic<bool> finished { false };
    };
}

TEST (PromptThreadStop, WakesTheThreadAndWaitsForItsOwnEnd)
{
    for (int lastStepMs : { 0, 30 })
    {
        SCOPED_TRACE (lastStepMs);
        Worker worker (lastStepMs);
        worker.startThread();

        EXPECT_TRUE (PromptThreadStop::stop (worker, -1));
        EXPECT_FALSE (worker.isThreadRunning());
        EXPECT_TRUE (worker.finished.load());
    }
}
