// Attack-hold-decay-release generator without sustain: rises linearly to the peak, holds for a
// number of samples, falls to 0 and ends. The pad's filter stage uses one to move its cutoff;
// the layer voices use their own instance as the pad's amplitude envelope. Times in seconds,
// hold in samples. The rate multiplier scales every step (the voices play samples at other
// rates). Not thread-safe: one owner thread (the audio thread or an offline render).
#pragma once

class FilterEnvelope final
{
public:
    enum State { idle = 0, attack = 1, hold = 2, decay = 3, release = 4 };

    static constexpr float minimumRelease = 0.002f;   // seconds added to every release
    static constexpr float peakLevel = 1.0f;

    FilterEnvelope();

    void setSampleRate (float newSampleRate) noexcept;  // ignored unless positive
    float getSampleRate() const noexcept                 { return sampleRate; }

    // Times in seconds, hold in samples; take effect with the next recalculateRates().
    void setTimes (float attackSeconds, float holdSamples, float decaySeconds, float releaseSeconds) noexcept;
    void setReleaseTime (float releaseSeconds) noexcept  { releaseTime = releaseSeconds; }
    void setRateMultiplier (float multiplier) noexcept   { holdStep = multiplier; }

    // Rates from times: peak / (time x rate) x multiplier, one step when a time is 0. A stage
    // that a new rate leaves without anything to do moves on to the next one.
    void recalculateRates() noexcept;

    // Runs from 0 in the attack stage.
    void start() noexcept;

    // Enters the release from the current value (nothing when idle or finished).
    void enterRelease() noexcept;

    // Idle, finished, value 0.
    void reset() noexcept;

    float getNextSample() noexcept;

    bool isFinished() const noexcept                     { return finished; }
    int getState() const noexcept                        { return state; }
    float getValue() const noexcept                      { return value; }
    float getHoldRemaining() const noexcept              { return holdRemaining; }

private:
    void moveOnFromHold() noexcept                       { state = decayRate > 0.0f ? decay : release; }
    void finish() noexcept;

    bool finished = true;
    int state = idle;
    float attackTime = 0.0f;
    float holdRemaining = 0.0f;
    float decayTime = 0.0f;
    float releaseTime = 0.0f;
    float sampleRate = 44100.0f;
    float holdStep = 1.0f;
    float value = 0.0f;
    float attackRate = 1.0f, decayRate = 1.0f, releaseRate = 1.0f;
};
