#pragma once

#include <cmath>

// The smoothing envelope of one layer voice: a fade-in over the start smoothing time, a hold,
// and a fade-out over the end smoothing time (or a forced 5 ms fade when a note is cut). It
// runs in source time: its rates are per source sample times the voice's rate multiplier
// (source samples per output sample), so a note played higher fades faster. When it is done
// the voice's note ends. Owned by a LayerVoice; audio thread (or an offline render) only.
class LayerAmpEnvelope
{
public:
    enum State { idle = 0, attack = 1, hold = 2, release = 3 };

    // Stores the note's times (seconds) and hold (source samples), recomputes both rates and
    // lets a running stage that became empty move on.
    void setParameters (float attackSeconds, float holdSamples, float releaseSeconds) noexcept
    {
        attackTime = attackSeconds;
        holdLeft = holdSamples;
        releaseTime = releaseSeconds;
        recalculateRates();
    }

    void setSampleRate (float newRate) noexcept          { if (newRate > 0.0f) sampleRate = newRate; }
    void setRateMultiplier (float multiplier) noexcept   { rateMultiplier = multiplier; recalculateRates(); }

    // Note start, after setParameters.
    void start() noexcept
    {
        done = false;

        if (attackRate > 0.0f)
        {
            state = attack;
        }
        else if (holdLeft > 0.0f)
        {
            level = 1.0f;
            state = hold;
        }
        else if (state != idle)
        {
            if (releaseRate > 0.0f)
            {
                if (state != hold)
                    releaseRate = releaseTime > 0.0f ? level / (sampleRate * releaseTime) * rateMultiplier : 1.0f;

                state = release;
            }
            else
            {
                stopHard();
            }
        }
    }

    float step() noexcept
    {
        switch (state)
        {
            case attack:
                level += attackRate;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    state = holdLeft > 0.0f ? hold : release;
                }
                break;

            case hold:
                if (holdLeft > 0.0f)
                {
                    level = 1.0f;
                    holdLeft -= rateMultiplier;
                }
                else
                {
                    state = release;
                }
                break;

            case release:
                level -= releaseRate;

                if (releaseRate <= 0.0f || level <= 0.0f)
                    stopHard();
                break;

            default:
                return 0.0f;
        }

        return level;
    }

    // The voice neared its end marker: fade out with the rate already set.
    void enterRelease() noexcept   { state = release; }

    // A cut note: fade from the current level to 0 in 5 ms of source time.
    void forceRelease() noexcept
    {
        if (state == idle)
        {
            stopHard();   // a silent note ends at once
            return;
        }

        releaseRate = level / (forcedReleaseTime * sampleRate) * rateMultiplier;
        state = release;
    }

    void stopHard() noexcept
    {
        level = 0.0f;
        state = idle;
        done = true;
    }

    // Steps that are certain to stay in the hold stage at level 1 (0 outside it), and the
    // same bookkeeping as that many calls of step() there.
    int stepsLeftInHold() const noexcept
    {
        if (state != hold || level != 1.0f || rateMultiplier <= 0.0f)
            return 0;

        return (int) std::ceil (holdLeft / rateMultiplier) - 1;
    }

    // stepsLeftInHold(), but at most limit (> 0): a hold that lasts beyond the limit needs no
    // rounding up, as the quotient is then above the limit.
    int stepsLeftInHold (int limit) const noexcept
    {
        if (state != hold || level != 1.0f || rateMultiplier <= 0.0f)
            return 0;

        const float steps = holdLeft / rateMultiplier;
        return steps > (float) limit ? limit : (int) std::ceil (steps) - 1;
    }

    void skipHoldSteps (int steps) noexcept   { holdLeft -= (float) steps * rateMultiplier; }

    bool isDone() const noexcept       { return done; }
    int getState() const noexcept      { return state; }
    float getLevel() const noexcept    { return level; }

private:
    void recalculateRates() noexcept
    {
        if (sampleRate > 0.0f)
        {
            attackRate = attackTime > 0.0f ? 1.0f / (attackTime * sampleRate) * rateMultiplier : 0.0f;
            releaseRate = releaseTime > 0.0f ? 1.0f / (releaseTime * sampleRate) * rateMultiplier : 0.0f;
        }

        if (state == attack && attackRate <= 0.0f)
            state = holdLeft > 0.0f ? hold : release;

        if (state == hold && holdLeft <= 0.0f)
            state = release;

        if (state == release && releaseRate <= 0.0f)
            stopHard();
    }

    int state = idle;
    float attackTime = 0.0f;
    float holdLeft = 0.0f;
    float releaseTime = 0.0f;
    float sampleRate = 44100.0f;
    float rateMultiplier = 1.0f;
    float level = 0.0f;
    float attackRate = 0.0f;
    float releaseRate = 0.0f;
    bool done = false;
    static constexpr float forcedReleaseTime = 0.005f;
};
