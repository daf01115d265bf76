// Fails a test when the guarded code allocates: while a guard lives on a thread, every
// operator new on that thread is counted (the test executables replace the global
// allocation functions). Use it around processBlock on the thread that plays the audio role.
#pragma once

#include <atomic>

class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    long allocations() const noexcept;   // allocations made inside this guard so far

    static bool isActiveOnThisThread() noexcept;
    static void countAllocation() noexcept;

private:
    long allocationsAtStart;
};
