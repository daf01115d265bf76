#include "support/RealtimeGuard.h"
#include "support/AllocationProbe.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <unistd.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define RIMBALTO_SANITIZER_BUILD 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define RIMBALTO_SANITIZER_BUILD 1
 #endif
#endif

namespace
{
    thread_local int guardDepth = 0;
    thread_local long guardedAllocations = 0;
    thread_local long guardedLocks = 0;
    thread_local long guardedLockCalls = 0;

    void* allocate (std::size_t size)
    {
        AllocationProbe::noteAllocation (size);
        if (guardDepth > 0)
            ++guardedAllocations;
        if (size == 0)
            size = 1;
        if (auto* memory = std::malloc (size))
            return memory;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        AllocationProbe::noteAllocation (size);
        if (guardDepth > 0)
            ++guardedAllocations;
        const auto align = static_cast<std::size_t> (alignment);
        const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        if (auto* memory = std::aligned_alloc (align, rounded))
            return memory;
        throw std::bad_alloc();
    }
}

RealtimeGuard::RealtimeGuard() noexcept
    : allocationsAtStart (guardedAllocations), locksAtStart (guardedLocks), lockCallsAtStart (guardedLockCalls)
{
    ++guardDepth;
}

RealtimeGuard::~RealtimeGuard() { --guardDepth; }
long RealtimeGuard::allocations() const noexcept { return guardedAllocations - allocationsAtStart; }
long RealtimeGuard::waitedLocks() const noexcept { return guardedLocks - locksAtStart; }
long RealtimeGuard::lockCalls() const noexcept { return guardedLockCalls - lockCallsAtStart; }
bool RealtimeGuard::isActiveOnThisThread() noexcept { return guardDepth > 0; }
void RealtimeGuard::countAllocation() noexcept { ++guardedAllocations; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }

// Plain malloc from the guarded thread counts too (JUCE grows some buffers with malloc).
// Sanitizer builds keep their own allocator, so there only operator new is counted.
#if ! defined (RIMBALTO_SANITIZER_BUILD) && defined (__GLIBC__)
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        AllocationProbe::noteAllocation (size);
        if (guardDepth > 0)
            ++guardedAllocations;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        AllocationProbe::noteAllocation (size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
        if (guardDepth > 0)
            ++guardedAllocations;
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size)
    {
        AllocationProbe::noteAllocation (size);
        if (guardDepth > 0)
            ++guardedAllocations;
        return __libc_realloc (memory, size);
    }
}
#endif

// Lock calls from the guarded thread that had to wait: the lock was held by another thread (the
// message thread painting, a loader), so the audio block stood still until it was free. A free
// lock or one this thread already holds costs no wait and is not counted, nor are try-locks.
// Calls on a mutex this thread does not hold yet are counted apart, waited or not: code that
// makes none cannot wait whatever the timing. The calls go on to the C library's own entry points (exported only as versioned compatibility
// symbols, hence the explicit versions).
#if ! defined (RIMBALTO_SANITIZER_BUILD) && defined (__GLIBC__) && defined (__x86_64__)
extern "C"
{
    int libcMutexLock (pthread_mutex_t*);
    int libcReadLock (pthread_rwlock_t*);
    int libcWriteLock (pthread_rwlock_t*);
    __asm__ (".symver libcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__ (".symver libcReadLock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
    __asm__ (".symver libcWriteLock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (guardDepth > 0)
        {
            if (mutex->__data.__owner != gettid())
                ++guardedLockCalls;
            if (pthread_mutex_trylock (mutex) == 0)
                return 0;
            ++guardedLocks;
        }
        return libcMutexLock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        if (guardDepth > 0)
        {
            ++guardedLockCalls;
            if (pthread_rwlock_tryrdlock (lock) == 0)
                return 0;
            ++guardedLocks;
        }
        return libcReadLock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        if (guardDepth > 0)
        {
            ++guardedLockCalls;
            if (pthread_rwlock_trywrlock (lock) == 0)
                return 0;
            ++guardedLocks;
        }
        return libcWriteLock (lock);
    }
}

bool RealtimeGuard::countsLocks() noexcept { return true; }
#else
bool RealtimeGuard::countsLocks() noexcept { return false; }
#endif
