/*
 * Steps a linear level through attack, hold, decay and release, one value per call of next().
 * Stages without a time are skipped: a rate of -1 marks them, and the goTo methods pass on to the
 * next usable stage or to idle. setTimes must come before each start, since next() uses up the
 * hold.
 */
#include "SlicerEnvelope.h"

void SlicerEnvelope::setTimes (float attackSeconds, float holdSourceSamples, float decaySeconds, float releaseSeconds) noexcept
{
    attackTime = attackSeconds;
    holdRemaining = holdSourceSamples;
    decayTime = decaySeconds;
    releaseTime = releaseSeconds;
    recomputeRates();
}

void SlicerEnvelope::recomputeRates() noexcept
{
    // A full ramp of 0.004 s at 44100 Hz takes 176.4 steps at scale 1, and half as many at scale
    // 2.
    auto rateFor = [this] (float time) { return time > 0.0f ? peakLevel / (time * sampleRate) * rateScale : -1.0f; };
    attackRate = rateFor (attackTime);
    decayRate = rateFor (decayTime);
    releaseRate = rateFor (releaseTime);
}

void SlicerEnvelope::start() noexcept
{
    recomputeRates();
    const bool wasActive = isActive();
    finished = false;

    if (attackRate > 0.0f)
    {
        state = attack;
    }
    else if (holdRemaining > 0.0f)
    {
        level = peakLevel;
        state = hold;
    }
    else if (decayRate > 0.0f)
    {
        level = peakLevel;
        state = decay;
    }
    else if (wasActive && releaseRate > 0.0f)
    {
        // Scaled to the present level, so a ramp from 0.5 still takes the whole release time.
        releaseRate = level / (releaseTime * sampleRate) * rateScale;
        state = release;
    }
    else
    {
        goIdle();
    }
}

void SlicerEnvelope::startRelease() noexcept
{
    if (! isActive())
        return;

    const float from = state == hold ? peakLevel : level;
    releaseRate = releaseTime > 0.0f ? from / (releaseTime * sampleRate) * rateScale : -1.0f;
    goToRelease();
}

void SlicerEnvelope::reset() noexcept
{
    goIdle();
}

void SlicerEnvelope::goIdle() noexcept
{
    level = 0.0f;
    state = idle;
    finished = true;
}

void SlicerEnvelope::goToRelease() noexcept
{
    if (releaseRate > 0.0f)
        state = release;
    else
        goIdle();
}

void SlicerEnvelope::goToAfterHold() noexcept
{
    // The release rate set in start() counts from the peak, which is the level held here.
    if (decayRate > 0.0f)
        state = decay;
    else
        goToRelease();
}

void SlicerEnvelope::goToAfterAttack() noexcept
{
    if (holdRemaining > 0.0f)
        state = hold;
    else
        goToAfterHold();
}

float SlicerEnvelope::next() noexcept
{
    switch (state)
    {
        case attack:
            level += attackRate;

            if (level >= peakLevel)
            {
                level = peakLevel;
                goToAfterAttack();
            }
            break;

        case hold:
            level = peakLevel;
            // Counts source samples: a hold of 100 at scale 2 lasts 50 calls.
            holdRemaining -= rateScale;

            if (holdRemaining <= 0.0f)
                goToAfterHold();
            break;

        case decay:
            level -= decayRate;

            if (level <= 0.0f)
                goIdle();
            break;

        case release:
            level -= releaseRate;

            if (level <= 0.0f)
                goIdle();
            break;

        case idle:
        default:
            return 0.0f;
    }

    return level;
}
