/*
 * Keeps the largest request in a per-thread variable that the allocation functions update through
 * noteAllocation(). Requests count only while at least one probe lives on that thread, and probes
 * may be nested.
 */
#include "support/AllocationProbe.h"

#include <algorithm>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define RIMBALTO_PROBE_SANITIZER_HOOK 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define RIMBALTO_PROBE_SANITIZER_HOOK 1
 #endif
#endif

namespace
{
    thread_local int probeDepth = 0;
    thread_local std::size_t largestRequest = 0;
}

AllocationProbe::AllocationProbe() noexcept : largestBefore (largestRequest)
{
    ++probeDepth;
    largestRequest = 0;
}

AllocationProbe::~AllocationProbe()
{
    --probeDepth;
    // Gives an enclosing probe its view back: if it had seen 100 bytes and this one saw 40, 100
    // remains; had this one seen 300, the outer probe reports 300 too.
    largestRequest = std::max (largestRequest, largestBefore);
}

std::size_t AllocationProbe::largest() const noexcept { return largestRequest; }

void AllocationProbe::noteAllocation (std::size_t bytes) noexcept
{
    if (probeDepth > 0 && bytes > largestRequest)
        largestRequest = bytes;
}

#if defined (RIMBALTO_PROBE_SANITIZER_HOOK)
// The sanitizers keep their own allocator (RealtimeGuard.cpp then replaces only operator new):
// their hook sees every malloc and calloc.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));
namespace
{
    // The variable exists for its initialiser, which registers the hook during static
    // initialisation.
    const int hookInstalled = __sanitizer_install_malloc_and_free_hooks (
        [] (const volatile void*, std::size_t bytes) { AllocationProbe::noteAllocation (bytes); },
        [] (const volatile void*) {});
}
#endif
