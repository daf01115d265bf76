// Stops a juce::Thread without JUCE's polling delay. JUCE's stopThread and waitForThreadToExit
// look at the thread every 2 ms, sleeping first, so a thread that ends a few microseconds after
// it is told to still costs whoever waits 2 ms (an instance's teardown waits for several).
// This asks the thread to exit, yields while it winds up for a short while, and only then
// hands over to JUCE's own wait with the caller's timeout. The thread is never killed sooner
// than JUCE would kill it.
// Threads: any thread but the audio thread and the thread being stopped.
#pragma once

#include <juce_core/juce_core.h>

class PromptThreadStop
{
public:
    // Signals the thread to exit and wakes it (notify), then waits as described; true when the
    // thread has ended. A timeout below 0 waits for ever, as JUCE's does.
    static bool stop (juce::Thread& thread, int timeoutMilliseconds);
};
