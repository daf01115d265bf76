/*
 * Produces one envelope value per getNextSample() call by adding or subtracting a fixed step that
 * depends on the current stage. The owner sets the sample rate and times, calls recalculateRates()
 * to turn them into steps, then start(). Once the value falls to 0 the envelope is finished and
 * returns 0 until it is started again.
 */
#include "pads/FilterEnvelope.h"

FilterEnvelope::FilterEnvelope()
{
    recalculateRates();
}

void FilterEnvelope::setSampleRate (float newSampleRate) noexcept
{
    if (newSampleRate > 0.0f)
        sampleRate = newSampleRate;
}

void FilterEnvelope::setTimes (float attackSeconds, float holdSamples, float decaySeconds, float releaseSeconds) noexcept
{
    attackTime = attackSeconds;
    holdRemaining = holdSamples;
    decayTime = decaySeconds;
    releaseTime = releaseSeconds;
}

void FilterEnvelope::recalculateRates() noexcept
{
    if (sampleRate <= 0.0f)
        return;

    auto rateFor = [this] (float seconds)
    {
        // For 0.01 s at 48 kHz and multiplier 1 the step is 1/480.
        return seconds > 0.0f ? peakLevel / (seconds * sampleRate) * holdStep : 1.0f;
    };

    attackRate = rateFor (attackTime);
    decayRate = rateFor (decayTime);
    releaseRate = rateFor (releaseTime);

    // A running stage whose rate (or hold) leaves it nothing to do moves on.
    if (state == attack && attackRate <= 0.0f)
        state = holdRemaining > 0.0f ? (int) hold : (decayRate > 0.0f ? (int) decay : (int) release);

    if (state == hold && holdRemaining <= 0.0f)
        moveOnFromHold();

    if (state == decay && decayRate <= 0.0f)
        state = release;

    if (state == release && releaseRate <= 0.0f)
        finish();
}

// The hold counter is not restored here. It is used up while running, so setTimes() must be called
// again before a restart that needs its hold.
void FilterEnvelope::start() noexcept
{
    value = 0.0f;
    finished = false;
    state = attack;
}

void FilterEnvelope::enterRelease() noexcept
{
    if (finished || state == idle)
        return;

    // The slope is set for a fall from the peak, so a release from 0.4 takes only 40% of the
    // release time.
    state = release;
}

void FilterEnvelope::reset() noexcept
{
    value = 0.0f;
    state = idle;
    finished = true;
}

void FilterEnvelope::finish() noexcept
{
    value = 0.0f;
    state = idle;
    finished = true;
}

float FilterEnvelope::getNextSample() noexcept
{
    if (finished || state == idle)
        return 0.0f;

    switch (state)
    {
        case attack:
            value += attackRate;

            if (value >= peakLevel)
            {
                value = peakLevel;
                state = holdRemaining > 0.0f ? (int) hold : (decayRate > 0.0f ? (int) decay : (int) release);
            }
            return value;

        case hold:
            if (holdRemaining > 0.0f)
            {
                value = peakLevel;
                holdRemaining -= holdStep;
                return value;
            }

            moveOnFromHold();
            // Recurses once at most, since the state is now decay or release.
            return getNextSample();

        case decay:
        case release:
            value -= (state == decay ? decayRate : releaseRate);

            if (value <= 0.0f)
                finish();

            // finish() has zeroed the value by now, so an overshoot below 0 is never returned.
            return value;

        default:
            return 0.0f;
    }
}
