// Stereo-linked feed-forward compressor with a 3 dB soft knee, working in decibels, with
// attack/release ballistics on the gain change and a make-up gain. Processes only 2-channel
// blocks. Owned by value by an EffectChain. Threads: prepare() on the message thread (it
// sizes the gain buffer); the rest on the thread that runs the chain, never allocating.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

class FxCompressor final
{
public:
    static constexpr float kneeWidth = 3.0f;

    FxCompressor() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);    // [message]

    void setThreshold (float thresholdDb) noexcept         { threshold = thresholdDb; }
    void setRatio (float newRatio) noexcept;
    void setAttack (double seconds) noexcept;
    void setRelease (double seconds) noexcept;
    void setMakeup (float makeupDb) noexcept               { makeup = makeupDb; }

    float getRatio() const noexcept                        { return ratio; }
    float getSlope() const noexcept                        { return slope; }
    double getAttack() const noexcept                      { return attackTime; }
    double getRelease() const noexcept                     { return releaseTime; }

    // The static curve: gain change in dB (0 or negative) for an input level in dB.
    float computeGainChange (float levelDb) const noexcept;

    // Compresses the block in place (2 channels only). [audio]
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The lowest smoothed gain change of the last processed block, in dB (0 or negative).
    float getGainReductionDb() const noexcept              { return blockMinimum; }

private:
    void processChunk (float* left, float* right, size_t numSamples) noexcept;

    std::vector<float> gainBuffer;
    double attackTime = 0.01, attackCoefficient = 0.0;
    double releaseTime = 0.14, releaseCoefficient = 0.0;
    double smoothed = 0.0;
    double sampleRate = 44100.0;
    float threshold = -20.0f;
    float ratio = 2.0f;
    float slope = -0.5f;
    float makeup = 0.0f;
    float blockMinimum = 0.0f;
};
