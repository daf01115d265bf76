// One pad's step values (pan, pitch, cents, filter) as the step sequencer last played them.
// The sequencer writes the pending fields when it plays a step of the pad's row and publishes
// them at the end of its step scheduling; the pad's filter stage and its layer voices read the
// active fields. All of it happens inside the audio block, so the audio thread is the only
// user; the active values and flags are atomics all the same so that a reader on another
// thread (an offline render, a meter) never sees a torn value. [audio] for every method.
#pragma once

#include <atomic>
#include <cstdint>

struct PadStepValues
{
    int32_t pendingPan = 0;      // hundredths
    int32_t pendingPitch = 0;    // semitones
    int32_t pendingCents = 0;    // cents
    int32_t pendingFilter = 0;   // hundredths

    std::atomic<int32_t> pan { 0 };      // a voice adds pan x 0.01 to its pan at note start
    std::atomic<int32_t> pitch { 0 };    // a voice adds this many semitones at note start
    std::atomic<int32_t> cents { 0 };    // a voice adds cents x 0.01 semitones at note start
    std::atomic<int32_t> filter { 0 };   // the filter stage uses filter x 0.01 as its offset

    std::atomic<bool> hasPending { false };     // the pending values wait to become active
    std::atomic<bool> filterChanged { false };  // filter changed since the filter stage looked
    std::atomic<bool> isNeutral { true };       // the active values are all zero

    // The sequencer plays a step of this pad's row.
    void setPending (int32_t newPan, int32_t newPitch, int32_t newCents, int32_t newFilter) noexcept
    {
        pendingPan = newPan;
        pendingPitch = newPitch;
        pendingCents = newCents;
        pendingFilter = newFilter;
        hasPending.store (true);
    }

    // End of the sequencer's step scheduling: the pending values become the active ones.
    void publishPending() noexcept
    {
        if (! hasPending.load())
            return;

        pan.exchange (pendingPan);
        pitch.exchange (pendingPitch);
        cents.exchange (pendingCents);
        filter.exchange (pendingFilter);
        filterChanged.store (true);
        isNeutral.store (false);
        hasPending.store (false);
    }

    // The sequencer stops all its notes: back to no offsets.
    void resetToNeutral() noexcept
    {
        if (isNeutral.load())
            return;

        pan.exchange (0);
        pitch.exchange (0);
        cents.exchange (0);
        filter.exchange (0);
        isNeutral.store (true);
        filterChanged.store (true);
    }

    // The filter stage, once per block while the pad's filter is on: true (and cleared)
    // when the active filter value changed since the last call.
    bool takeFilterChange() noexcept
    {
        return filterChanged.exchange (false);
    }
};
