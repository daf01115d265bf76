#pragma once

// Linear attack-hold-decay envelope of one slicer voice, with a release stage for the end of a
// note. Times are seconds, the hold is counted in source samples; rates are per output sample
// (peak / (time x source rate) x rateScale, rateScale being the voice's source increment).
// Threads: set up in startNote (message thread, under the synthesiser's lock), advanced on the
// audio thread.
class SlicerEnvelope final
{
public:
    enum State { idle = 0, attack, hold, decay, release };

    void setSampleRate (float sourceRate) noexcept  { sampleRate = sourceRate > 0.0f ? sourceRate : 44100.0f; }
    void setRateScale (float scale) noexcept        { rateScale = scale > 0.0f ? scale : 1.0f; }
    void setTimes (float attackSeconds, float holdSourceSamples, float decaySeconds, float releaseSeconds) noexcept;

    // Starts a note from the current level (a voice that is still sounding ramps on from it).
    void start() noexcept;
    // With tail-off: ramps from the current level to 0 over the release time.
    void startRelease() noexcept;
    // Without tail-off: silent and finished at once.
    void reset() noexcept;

    float next() noexcept;

    State getState() const noexcept     { return state; }
    bool isActive() const noexcept      { return state != idle; }
    bool isFinished() const noexcept    { return finished; }
    float getLevel() const noexcept     { return level; }

private:
    void recomputeRates() noexcept;
    void goToAfterAttack() noexcept;
    void goToAfterHold() noexcept;
    void goToRelease() noexcept;
    void goIdle() noexcept;

    State state = idle;
    bool finished = true;
    float level = 0.0f;
    const float peakLevel = 1.0f;
    float attackTime = 0.0f, decayTime = 0.0f, releaseTime = 0.004f;
    float holdRemaining = 0.0f;
    float sampleRate = 44100.0f, rateScale = 1.0f;
    float attackRate = -1.0f, decayRate = -1.0f, releaseRate = -1.0f;
};
