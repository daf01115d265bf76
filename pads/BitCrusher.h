// Bit crusher and sample-rate reducer of the distortion stage (pads and buses): quantises
// towards zero onto steps of 1 / 2^bits (fractional depths allowed) and holds every h-th
// sample for h samples, the runs restarting at every block start. Owned by value by an
// EffectChain; every method runs on the thread that runs the chain.
#pragma once

class BitCrusher final
{
public:
    // bits 1..16 (16 or more: no quantising); rate 0..1 -> hold (1 - rate) x 50 samples,
    // rounded to nearest, ties to even (below 2: no hold).
    void setParameters (float bits, float rate) noexcept;

    float getBits() const noexcept        { return crusherBits; }
    int getHoldLength() const noexcept    { return holdLength; }

    // Crushes, then holds, one channel of a block in place. [audio]
    void processChannel (float* data, int numSamples) const noexcept;

private:
    float crusherBits = 16.0f;
    int holdLength = 0;
};
