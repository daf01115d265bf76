// One velocity curve, v -> (exp(k·v) - 1) / (exp(k) - 1) with k = -8 × curve (the identity
// when k is 0), held as a 64-point table that voices read when a note starts. The settings
// own the global curve and every pad may own one more.
//
// Threads: the message thread builds tables (initialise, setCurve); the audio thread takes a
// newer table at the start of a block with a try-lock (trySwapPendingTable) and reads the
// active table without any lock (lookup). Tables are built and freed on the message thread
// only: the table that a swap retires waits in the pending slot until the next setCurve or
// the destructor frees it.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

class VelocityLookupTable final
{
public:
    static constexpr float scale = 8.0f;   // curve coefficient per unit of curve setting
    static constexpr int numPoints = 64;

    VelocityLookupTable() = default;
    ~VelocityLookupTable();

    // [message] Builds the table for curve (-1 … 1) and makes it active at once. Takes no
    // lock, so only call it while no audio thread can read this object.
    void initialise (float curve);

    // [message] Builds the table for curve (-1 … 1) and hands it to the audio thread, which
    // picks it up at its next block. A table still waiting from an earlier call is freed.
    void setCurve (float curve);

    // [audio] At the start of a block: swaps in a pending table when one waits and the lock
    // is free; otherwise keeps the current table and tries again next block. Never waits,
    // never allocates. Returns true when a new table became active.
    bool trySwapPendingTable() noexcept;

    // [audio] The curve's value for a note velocity: min(1, |velocity|) through the active
    // table (linear interpolation between points), or the velocity itself without a table.
    float lookup (float velocity) const noexcept;

    // [message] The exact curve at x (0 … 1) for the current setting, for drawing the curve.
    float getCurveValue (float x) const noexcept;

    // [any] The exact curve at x (0 … 1) for any curve setting (-1 … 1), without a table: the
    // velocity-curve editors draw the curve they are being dragged to.
    static float getCurveValueFor (float curve, float x) noexcept;

    // [message] The coefficient k of the last initialise or setCurve.
    float getCoefficient() const noexcept     { return k; }

    bool hasPendingTable() const noexcept     { return pending.load (std::memory_order_acquire); }

private:
    using Table = juce::dsp::LookupTableTransform<float>;

    static float curveValue (float coefficient, float x) noexcept;
    static float coefficientFor (float curve) noexcept;
    static std::unique_ptr<Table> makeTable (float coefficient);

    juce::CriticalSection lock;                // guards pendingTable between the two threads
    std::unique_ptr<Table> table;              // read by voices on the audio thread
    std::unique_ptr<Table> pendingTable;       // newer table waiting, or the retired one
    float k = 0.0f;                            // message thread only
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityLookupTable)
};
