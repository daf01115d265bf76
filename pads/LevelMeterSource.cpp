/*
 * Turns audio blocks into the atomic values that meters draw. A block is stamped with the time,
 * reduced to a peak and an RMS value per channel, and passed to setLevels, which applies the
 * holds, the fall and the RMS window. Channels already at rest skip this for silent blocks and
 * only count them, and the next full measurement or resize first moves the ring position past that
 * count. The repaint counter links the two sides: sounding blocks fill it and widget ticks drain
 * it.
 */
#include "pads/LevelMeterSource.h"

#include <cmath>

namespace tavi
{

//==============================================================================
void LevelMeterSource::ChannelLevels::setLevels (juce::int64 nowMs, float peak, float rms,
                                                 juce::int64 peakHoldMs, juce::int64 levelHoldMs) noexcept
{
    // Must come before the ring is written, as it moves rmsPosition to where this measurement
    // belongs.
    catchUpRing();
    resting = false;

    // The flag stays set until it is cleared from outside; a peak of exactly 1.0 does not set it.
    if (peak > 1.0f || rms > 1.0f)
        clip.store (true, std::memory_order_relaxed);

    const auto previousMaximum = overallMaximum.load (std::memory_order_relaxed);
    // A NaN maximum would fail every comparison and stay for good, so it is replaced explicitly.
    if (peak > previousMaximum || std::isnan (previousMaximum))
        overallMaximum.store (peak, std::memory_order_relaxed);

    // The bar jumps up at once and falls one factor per measurement, but only after the
    // level hold has passed since its last rise or fall.
    const auto currentLevel = level.load (std::memory_order_relaxed);
    if (peak >= currentLevel)
    {
        level.store (std::min (peak, 1.0f), std::memory_order_relaxed);
        levelHoldEnd.store (nowMs + levelHoldMs, std::memory_order_relaxed);
    }
    else if (levelHoldEnd.load (std::memory_order_relaxed) < nowMs)
    {
        // With a 10 ms hold, a level of 1.0 set at 0 ms is still 1.0 at 10 ms, falls to 0.825 at
        // 11 ms and can fall again only after 21 ms.
        level.store (currentLevel * levelFallFactor, std::memory_order_relaxed);
        levelHoldEnd.store (nowMs + levelHoldMs, std::memory_order_relaxed);
    }

    // The hold line stays for the peak hold time, then drops straight to the current peak.
    if (peak >= peakHold.load (std::memory_order_relaxed))
    {
        peakHold.store (std::min (peak, 1.0f), std::memory_order_relaxed);
        peakHoldEnd.store (nowMs + peakHoldMs, std::memory_order_relaxed);
    }
    else if (peakHoldEnd.load (std::memory_order_relaxed) < nowMs)
    {
        // The end time is not renewed here, so once the hold has run out the line follows each
        // lower peak at once, until a peak reaches the line again and starts a new hold.
        peakHold.store (std::min (peak, 1.0f), std::memory_order_relaxed);
    }

    const auto limitedRms = (double) std::min (rms, 1.0f);
    const auto squared = std::min (limitedRms * limitedRms, 1.0);

    if (rmsRing.empty())
    {
        // Without a window the latest value stands alone, and its root is stored below whether or
        // not a reader asked for the mean.
        rmsSum.store (squared, std::memory_order_relaxed);
    }
    else
    {
        const auto written = rmsPosition;
        rmsRing[written] = squared;
        if (++rmsPosition == rmsRing.size())
            rmsPosition = 0;
        // Counts zeros in a row, so reaching the ring's size proves that every entry is zero.
        zerosWritten = squared == 0.0 ? zerosWritten + 1 : 0;

        // A ring of nothing but zeros has a mean of exactly zero: a silent source's meter
        // needs no sum.
        if (zerosWritten >= rmsRing.size())
        {
            // Held at the ring's size so that long silence cannot make the count grow without end.
            zerosWritten = rmsRing.size();
            // The entry changed but its running sums did not, so they are invalid from this index
            // on; the minimum keeps an earlier invalid start.
            prefixStale = std::min (prefixStale, written);
            rmsLevel.store (0.0f, std::memory_order_relaxed);
            return;
        }

        // Nobody reads the mean: the sums from here on are only marked for working out again.
        if (! meanKept.load (std::memory_order_relaxed))
        {
            prefixStale = std::min (prefixStale, written);
            return;
        }

        updateRmsLevel (written);
        return;
    }

    rmsLevel.store ((float) std::sqrt (squared), std::memory_order_relaxed);
}

// True when one more silent measurement would leave every published value as it is, which takes
// exact zeros, not just small values. A NaN maximum rules it out, because the next measurement
// would replace it. The answer is kept in resting, so later silent blocks need not test again.
bool LevelMeterSource::ChannelLevels::settlesAtRest() noexcept
{
    // Once at rest a record stays so until setLevels writes it: the other writers (clearing,
    // clip and reduction) leave the values it depends on at zero or do not touch them. The
    // hold ends are left as they are: they count only once a level rises, which sets them.
    resting = level.load (std::memory_order_relaxed) == 0.0f
              && peakHold.load (std::memory_order_relaxed) == 0.0f
              && ! std::isnan (overallMaximum.load (std::memory_order_relaxed))
              && (rmsRing.empty() ? rmsSum.load (std::memory_order_relaxed) == 0.0 && rmsLevel.load (std::memory_order_relaxed) == 0.0f
                                  : zerosWritten >= rmsRing.size());
    return resting;
}

// The skipped measurements would have written zeros over zeros, so only the position has to move.
// With a ring of 10, position 8 and 25 skipped measurements, it moves by 5 and wraps to 3.
void LevelMeterSource::ChannelLevels::catchUpRing() noexcept
{
    // The ring's sum runs in index order, so where the next value lands decides its rounding.
    if (restingMeasurements != 0 && ! rmsRing.empty())
        rmsPosition = (rmsPosition + restingMeasurements % rmsRing.size()) % rmsRing.size();

    restingMeasurements = 0;
}

// Needs a ring that is not empty and an index inside it. Adding resumes at the first sum that is
// out of date: with 10 entries, all sums valid and a write at index 7, it starts from prefix[6]
// and adds entries 7, 8 and 9. The mean divides by the full size, so entries not yet written count
// as zeros.
void LevelMeterSource::ChannelLevels::updateRmsLevel (size_t written) noexcept
{
    const auto size = rmsRing.size();
    const auto from = std::min (prefixStale, written);
    const double* ring = rmsRing.data();
    double* prefix = rmsPrefix.data();
    double sum = from == 0 ? 0.0 : prefix[from - 1];
    auto i = from;

    // Two entries per pass, still added one after the other, since a different grouping could
    // change the rounding.
    for (; i + 2 <= size; i += 2)
    {
        sum += ring[i];
        prefix[i] = sum;
        sum += ring[i + 1];
        prefix[i + 1] = sum;
    }

    // An odd number of remaining entries leaves one over.
    if (i < size)
    {
        sum += ring[i];
        prefix[i] = sum;
    }

    prefixStale = size;
    rmsLevel.store ((float) std::sqrt (sum / (double) size), std::memory_order_relaxed);
}

// Leaves the ring, its position and meanKept alone; resize deals with the ring, and a reader's
// request for the mean survives.
void LevelMeterSource::ChannelLevels::resetValues() noexcept
{
    resting = false;
    level.store (0.0f);
    peakHold.store (0.0f);
    overallMaximum.store (0.0f);
    clip.store (false);
    reduction.store (1.0f);
    peakHoldEnd.store (0);
    levelHoldEnd.store (0);
    rmsSum.store (0.0);
    rmsLevel.store (0.0f);
}

void LevelMeterSource::ChannelLevels::resizeRing (int window)
{
    // The counted silence refers to the old ring, so it is applied before the size changes.
    catchUpRing();
    resting = false;
    rmsRing.assign ((size_t) std::max (0, window), 0.0);
    rmsPrefix.assign (rmsRing.size(), 0.0);
    // Ring and sums are all zero and so agree: every sum is valid and the ring counts as fully
    // silent.
    prefixStale = rmsRing.size();
    zerosWritten = rmsRing.size();
    rmsSum.store (0.0);
    rmsPosition = (window < 2 || rmsRing.empty()) ? 0 : rmsPosition % rmsRing.size();
    rmsLevel.store (0.0f);
}

//==============================================================================
LevelMeterSource::LevelMeterSource (int multiplier)
    : repaintMultiplier (multiplier)
{
    for (auto& c : channels)
        c.resetValues();
}

LevelMeterSource::~LevelMeterSource()
{
    // Readers holding weak references must find nothing from here on.
    masterReference.clear();
}

int LevelMeterSource::rmsWindowFor (double sampleRate, int blockSize) noexcept
{
    // Without a usable rate or block size there is no window, and setLevels works without a ring.
    if (sampleRate <= 0.0 || blockSize <= 0)
        return 0;

    // 48000 Hz with blocks of 512 gives 9.375, so 9 measurements; blocks longer than 0.2 s round
    // to 0.
    return juce::roundToInt (0.1 * sampleRate / (double) blockSize);
}

// Records that stay in use keep their level, hold and clip values but lose their RMS history. The
// count is limited to the fixed array of 8.
void LevelMeterSource::resize (int newNumChannels, int rmsWindow)
{
    const auto oldCount = numChannels.load();
    const auto newCount = juce::jlimit (0, maxChannels, newNumChannels);

    for (int i = oldCount; i < newCount; ++i)
    {
        // A record dropped by an earlier resize still holds its old values, position and silence
        // count, so it starts afresh when it comes back into use.
        channels[(size_t) i].resetValues();
        channels[(size_t) i].rmsPosition = 0;
        channels[(size_t) i].restingMeasurements = 0;
    }

    for (int i = 0; i < newCount; ++i)
        channels[(size_t) i].resizeRing (rmsWindow);

    // Stored after the records are prepared, so a larger count does not expose a record before its
    // reset.
    numChannels.store (newCount);
    markRepaint();
}

juce::int64 LevelMeterSource::stampMeasurement() noexcept
{
    const auto now = juce::Time::currentTimeMillis();
    stampMeasurement (now);
    return now;
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer, bool silent, bool computeRms) noexcept
{
    measureBlock (buffer, silent, computeRms, nullptr);
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer, bool silent, bool computeRms,
                                     const float* channelPeaks) noexcept
{
    measureBlock (buffer, silent, computeRms, channelPeaks, juce::Time::currentTimeMillis());
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer, bool silent, bool computeRms,
                                     const float* channelPeaks, juce::int64 now) noexcept
{
    // Comes before the suspended test, so the time stamp moves on even while measuring is off.
    stampMeasurement (now);

    if (suspended.load())
        return;

    const auto count = std::min (buffer.getNumChannels(), numChannels.load());
    // Peak and RMS are both 0: most meters of a kit measure this in most blocks, on records
    // at rest.
    const bool measuresZero = buffer.hasBeenCleared() || (silent && ! computeRms);
    int first = 0;

    // Passes the leading channels at rest, each counted once here. The first one that refuses is
    // unchanged, so measureChannels can start with it without counting anything twice.
    if (measuresZero)
        while (first < count && channels[(size_t) first].takeSilenceAtRest())
            ++first;

    if (first < count)
        measureChannels (buffer, first, count, silent, computeRms, channelPeaks, now);

    // Silent blocks do not refill the counter, so redrawing runs out some time after the sound
    // stops. A cleared buffer not marked silent still refills it.
    if (! silent)
        markRepaint();
}

// The caller keeps count within both the buffer's channels and the records in use.
void LevelMeterSource::measureChannels (const juce::AudioBuffer<float>& buffer, int first, int count, bool silent,
                                        bool computeRms, const float* channelPeaks, juce::int64 now) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto isClear = buffer.hasBeenCleared();
    const bool measuresZero = isClear || (silent && ! computeRms);

    for (int ch = first; ch < count; ++ch)
    {
        // Tested again for each channel, because resting channels can also follow one that still
        // has a level to let fall.
        if (measuresZero && channels[(size_t) ch].takeSilenceAtRest())
            continue;

        float peak = 0.0f;

        if (! silent && ! isClear)
            peak = channelPeaks != nullptr ? channelPeaks[ch]
                                           : buffer.getMagnitude (ch, 0, numSamples);

        float rms = peak;

        if (computeRms)
        {
            // The silent flag does not skip this sum: only a cleared or empty buffer gives 0
            // without reading samples.
            rms = 0.0f;

            if (! isClear && numSamples > 0)
            {
                const auto* data = buffer.getReadPointer (ch);
                double sum = 0.0;
                for (int i = 0; i < numSamples; ++i)
                    sum += (double) data[i] * (double) data[i];
                rms = (float) std::sqrt (sum / (double) numSamples);
            }
        }

        channels[(size_t) ch].setLevels (now, peak, rms, peakHoldTimeMs, levelHoldTimeMs);
    }
}

void LevelMeterSource::measureSilence (int numBufferChannels, juce::int64 now) noexcept
{
    stampMeasurement (now);

    if (suspended.load())
        return;

    // Limits the count as measureBlock does, so channels without a record are ignored.
    const auto count = std::min (numBufferChannels, numChannels.load());

    for (int ch = 0; ch < count; ++ch)
        if (! channels[(size_t) ch].takeSilenceAtRest())
            channels[(size_t) ch].setLevels (now, 0.0f, 0.0f, peakHoldTimeMs, levelHoldTimeMs);
}

void LevelMeterSource::setReductionLevel (float reductionFactor) noexcept
{
    for (auto& c : channels)
        c.setReduction (reductionFactor);
}

void LevelMeterSource::keepRmsLevel() noexcept
{
    // A flag is enough: the next measurement that is not at rest rebuilds the sums from
    // prefixStale, and a ring of zeros already has its mean of 0.
    for (auto& c : channels)
        c.meanKept.store (true, std::memory_order_relaxed);
}

// The ring is kept, so a later measurement can bring back a mean that includes older entries.
void LevelMeterSource::clearLevels() noexcept
{
    for (auto& c : channels)
    {
        c.level.store (0.0f);
        c.peakHold.store (0.0f);
        c.overallMaximum.store (0.0f);
        c.clip.store (false);
        c.reduction.store (1.0f);
        c.rmsLevel.store (0.0f);
    }

    // A multiplier of 1 gives 10 ticks, enough to draw the cleared meter, against 100 after a
    // sounding block.
    repaintCounter.store (repaintMultiplier * 10);
}

float LevelMeterSource::getLevel (int channel) const noexcept
{
    // The range is the current channel count, not the array size, so a dropped record's old values
    // are not returned.
    return juce::isPositiveAndBelow (channel, getNumChannels()) ? channels[(size_t) channel].getLevel() : 0.0f;
}

float LevelMeterSource::getPeakHold (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, getNumChannels()) ? channels[(size_t) channel].getPeakHold() : 0.0f;
}

bool LevelMeterSource::getClip (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, getNumChannels()) && channels[(size_t) channel].getClip();
}

float LevelMeterSource::getReductionLevel (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, getNumChannels()) ? channels[(size_t) channel].getReduction() : 1.0f;
}

void LevelMeterSource::clearClipFlags() noexcept
{
    for (auto& c : channels)
        c.clearClip();
}

bool LevelMeterSource::takeRepaintTick() noexcept
{
    // fetch_sub returns the value before the tick: 1 still gives true and leaves 0, and the next
    // tick gives false. Widgets that share a source drain the same counter.
    const auto before = repaintCounter.fetch_sub (1);

    // Idle ticks keep counting below zero, so this keeps the counter far from the lower limit of
    // int.
    if (before < -1000000)
        repaintCounter.store (0);

    return before > 0;
}

} // namespace tavi
