#include "core/VelocityLookupTable.h"

#include <cmath>

VelocityLookupTable::~VelocityLookupTable()
{
    const juce::ScopedLock sl (lock);
    pendingTable.reset();
    table.reset();
}

float VelocityLookupTable::coefficientFor (float curve) noexcept
{
    // A curve outside -1 … 1 (or not a number) would make a table that overshoots 1 or is NaN.
    if (! std::isfinite (curve))
        curve = 0.0f;

    return -scale * juce::jlimit (-1.0f, 1.0f, curve);
}

float VelocityLookupTable::curveValue (float coefficient, float x) noexcept
{
    if (coefficient == 0.0f)
        return x;

    return (std::exp (coefficient * x) - 1.0f) / (std::exp (coefficient) - 1.0f);
}

std::unique_ptr<VelocityLookupTable::Table> VelocityLookupTable::makeTable (float coefficient)
{
    return std::make_unique<Table> ([coefficient] (float x) { return curveValue (coefficient, x); },
                                    0.0f, 1.0f, (size_t) numPoints);
}

float VelocityLookupTable::getCurveValueFor (float curve, float x) noexcept
{
    return curveValue (coefficientFor (curve), juce::jlimit (0.0f, 1.0f, x));
}

void VelocityLookupTable::initialise (float curve)
{
    k = coefficientFor (curve);
    table = makeTable (k);
}

void VelocityLookupTable::setCurve (float curve)
{
    // Build outside the lock so the audio thread's try-lock is busy only for the hand-over.
    const auto newCoefficient = coefficientFor (curve);
    auto newTable = makeTable (newCoefficient);
    std::unique_ptr<Table> retired;

    {
        const juce::ScopedLock sl (lock);
        k = newCoefficient;
        retired = std::move (pendingTable);
        pendingTable = std::move (newTable);
        pending.store (true, std::memory_order_release);
    }
    // retired (the older pending table, or the one the audio thread swapped out) is freed
    // here, outside the lock and off the audio thread.
}

bool VelocityLookupTable::trySwapPendingTable() noexcept
{
    if (! pending.load (std::memory_order_acquire))
        return false;

    const juce::ScopedTryLock stl (lock);

    if (! stl.isLocked() || ! pending.exchange (false, std::memory_order_acq_rel))
        return false;

    std::swap (table, pendingTable);
    return true;
}

float VelocityLookupTable::lookup (float velocity) const noexcept
{
    const auto v = std::min (1.0f, std::abs (velocity));   // NaN reads as 1

    if (table == nullptr)
        return v;

    return table->processSampleUnchecked (v);
}

float VelocityLookupTable::getCurveValue (float x) const noexcept
{
    return curveValue (k, juce::jlimit (0.0f, 1.0f, x));
}
