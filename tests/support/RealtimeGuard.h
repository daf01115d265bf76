// Fails a test when the guarded code allocates or waits on a lock: while a guard lives on a
// thread, every operator new on that thread is counted (the test executables replace the global
// allocation functions), and so is every lock call that found the lock held by another thread
// and had to wait (pthread_mutex_lock, which juce::CriticalSection and std::mutex use, and the
// read/write lock calls; try-locks never wait). Blocking calls on a lock the thread does not hold
// yet are counted too, waited or not: a path that makes none cannot wait. Locks are counted in
// builds without sanitizers only (the sanitizers intercept the lock calls themselves). Use it
// around processBlock on the thread that plays the audio role.
#pragma once

#include <atomic>

class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard();

    long allocations() const noexcept;   // allocations made inside this guard so far
    long waitedLocks() const noexcept;   // lock calls inside this guard that had to wait
    long lockCalls() const noexcept;     // blocking lock calls on a lock this thread did not hold

    static bool countsLocks() noexcept;  // false in sanitizer builds

    static bool isActiveOnThisThread() noexcept;
    static void countAllocation() noexcept;

private:
    long allocationsAtStart, locksAtStart, lockCallsAtStart;
};
