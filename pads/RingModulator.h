// Ring modulator of the distortion stage (pads and buses): a 1024-point sine carrier whose
// phase runs on from block to block without a jump. Every channel of a block starts from the
// same phase, so both channels are multiplied by the same carrier values.
// Owned by value by an EffectChain. Threads: prepare() on the message thread; the rest on the
// thread that runs the chain.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

class RingModulator final
{
public:
    static constexpr int tableSize = 1024;

    RingModulator();

    void prepare (double newSampleRate) noexcept;              // [message] phase back to 0
    void setParameters (float frequencyHz, float depth) noexcept;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;   // [audio]

    float getPhase() const noexcept                             { return phase; }

private:
    const std::array<float, tableSize>& table;   // one sine cycle, shared by every modulator
    float frequency = 1000.0f;
    float depth = 0.0f;
    float phase = 0.0f;         // in table positions, 0 <= phase < tableSize
    float increment = 0.0f;     // table positions per sample
    double sampleRate = 44100.0;
};
