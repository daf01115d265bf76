#pragma once

#include <cmath>

// The pad's attack-hold-decay-release amplitude envelope as a layer voice runs it ("AmpEnvIsOn",
// "AmpAttack", "AmpHold", "AmpDecay", "AmpRelease"): rises to the peak, holds, decays to 0, or
// releases to 0 at a note-off. Like the pad's filter envelope it runs in source time through a
// rate multiplier. Owned by a LayerVoice; audio thread (or an offline render) only.
class LayerPadAmpEnvelope
{
public:
    enum State { idle = 0, attack = 1, hold = 2, decay = 3, release = 4 };

    void setSampleRate (float newRate) noexcept          { if (newRate > 0.0f) sampleRate = newRate; }
    void setRateMultiplier (float multiplier) noexcept   { rateMultiplier = multiplier; }

    // Times in seconds, hold in source samples.
    void setParameters (float attackSeconds, float holdSamples, float decaySeconds, float releaseSeconds) noexcept
    {
        attackTime = attackSeconds;
        holdLeft = holdSamples;
        decayTime = decaySeconds;
        releaseTime = releaseSeconds;
    }

    void recalculateRates() noexcept
    {
        if (sampleRate > 0.0f)
        {
            attackRate = attackTime > 0.0f ? peak / (attackTime * sampleRate) * rateMultiplier : 1.0f;
            decayRate = decayTime > 0.0f ? peak / (decayTime * sampleRate) * rateMultiplier : 1.0f;
            releaseRate = releaseTime > 0.0f ? peak / (sampleRate * releaseTime) * rateMultiplier : 1.0f;
        }

        if (state == attack && attackRate <= 0.0f)
            state = holdLeft > 0.0f ? hold : (decayRate > 0.0f ? decay : release);

        if (state == hold && holdLeft <= 0.0f)
            state = decayRate > 0.0f ? decay : release;

        if (state == decay && decayRate <= 0.0f)
            state = release;

        if (state == release && releaseRate <= 0.0f)
            stopHard();
    }

    // Note start, after setParameters and recalculateRates.
    void start() noexcept
    {
        done = false;

        if (attackRate > 0.0f)       state = attack;
        else if (holdLeft > 0.0f)    { level = 1.0f; state = hold; }
        else if (decayRate > 0.0f)   { level = 1.0f; state = decay; }
        else                         state = release;
    }

    float getNextSample() noexcept
    {
        if (done)
            return 0.0f;

        switch (state)
        {
            case attack:
                level += attackRate;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    state = holdLeft > 0.0f ? hold : (decayRate > 0.0f ? decay : release);
                }
                break;

            case hold:
                if (holdLeft > 0.0f)
                {
                    level = peak;
                    holdLeft -= rateMultiplier;
                }
                else
                {
                    state = decayRate > 0.0f ? decay : release;
                }
                break;

            case decay:
            case release:
                level -= state == decay ? decayRate : releaseRate;

                if (level <= 0.0f)
                {
                    stopHard();
                    return 0.0f;
                }
                break;

            default:
                return 0.0f;
        }

        return level;
    }

    // Steps certain to stay in the hold stage at the peak (0 outside it), and their bookkeeping.
    int stepsLeftInHold() const noexcept
    {
        if (done || state != hold || level != peak || rateMultiplier <= 0.0f)
            return 0;

        return (int) std::ceil (holdLeft / rateMultiplier) - 1;
    }

    // stepsLeftInHold(), but at most limit (> 0): a hold that lasts beyond the limit needs no
    // rounding up, as the quotient is then above the limit.
    int stepsLeftInHold (int limit) const noexcept
    {
        if (done || state != hold || level != peak || rateMultiplier <= 0.0f)
            return 0;

        const float steps = holdLeft / rateMultiplier;
        return steps > (float) limit ? limit : (int) std::ceil (steps) - 1;
    }

    void skipHoldSteps (int steps) noexcept   { holdLeft -= (float) steps * rateMultiplier; }

    void enterRelease() noexcept      { state = release; }
    bool isReleasing() const noexcept { return state == release; }

    void stopHard() noexcept
    {
        level = 0.0f;
        state = idle;
        done = true;
    }

    float getLevel() const noexcept   { return level; }

    // Added to "AmpRelease" at a note-off, so that even a release of 0 does not click.
    static constexpr float releaseExtension = 0.002f;

private:
    bool done = false;
    float peak = 1.0f;
    int state = idle;
    float attackTime = 0.0f;
    float holdLeft = 0.0f;
    float decayTime = 0.0f;
    float releaseTime = 0.0f;
    float sampleRate = 44100.0f;
    float rateMultiplier = 1.0f;
    float level = 0.0f;
    float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
};
