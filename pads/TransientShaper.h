// Transient shaper: boosts or cuts the attack and the sustain of a stereo signal through two
// envelope differences and table-driven gain curves, after a 25 Hz fourth-order high-pass and
// before an output gain and an optional soft or hard clipper. Processes only 2-channel blocks.
// Owned by value by an EffectChain. Threads: prepare() on the message thread (it designs the
// high-pass); setParameters() and process() on the thread that runs the chain, never allocating.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "core/ZeroPageBuffer.h"

class TransientShaper final
{
public:
    static constexpr int curveSize = 10000;
    enum Clipper { noClipper = 0, softClipper = 1, hardClipper = 2 };

    TransientShaper();

    void prepare (const juce::dsp::ProcessSpec& spec);    // [message]

    // attack and sustain -1..1, output gain in dB, clipper 0 none, 1 soft, 2 hard. [audio]
    void setParameters (float attack, float sustain, float gainDb, int clipperType) noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;   // [audio]

    // The soft clipper's curve: unchanged up to about 0.354, 0 dBFS to about 0.806.
    static float softClip (float x) noexcept;

    float getAttackScale() const noexcept                  { return attackScale; }
    float getSustainScale() const noexcept                 { return sustainScale; }
    float getOutputGain() const noexcept                   { return outputGain; }

private:
    struct Follower
    {
        float rise = 0.0f, oneMinusRise = 1.0f, state = 0.0f;
        float fall = 0.0f, oneMinusFall = 1.0f;
        float holdCoefficient = 0.0f, holdState = 0.0f;

        void setTimes (double sampleRate, float holdMs, float riseMs, float fallMs) noexcept;
        float update (float x) noexcept;
    };

    using HighPass = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void buildCurves() noexcept;
    static float lookup (const float* curve, float position) noexcept;
    float* attackCurve() noexcept  { return curves.data(); }
    float* sustainCurve() noexcept { return curves.data() + curveSize; }

    double sampleRate = 44100.0;
    float attackScale = 0.0f, sustainScale = 0.0f;
    float attackAmount = 0.0f, sustainAmount = 0.0f;
    float outputGain = 1.0f, outputGainDb = 0.0f;
    int clipper = noClipper;

    // The attack curve, then the sustain curve. Each is written only while its amount is not 0
    // (a curve of 0 is never read), so a pad whose shaper stays neutral keeps no pages of them.
    ZeroPageBuffer curves { 2 * (size_t) curveSize };
    float attackExponent = 0.0f;
    float sustainExponent = 0.0f;

    Follower level, slowLevel, attackDifference, heldLevel, sustainDifference;   // A to E
    std::atomic<bool> curvesDirty { true };
    HighPass highPass1, highPass2;
    bool prepared = false;
};
