// The "Ladder" filter of pads and buses: JUCE's Moog-style ladder (the same per-sample step,
// saturation table and 50 ms cutoff and resonance ramps) with its modes numbered like the
// state-variable filter (0 LP12, 1 BP12, 2 HP12, 3 LP24, 4 BP24, 5 HP24) and with the ramps,
// the cutoff target and the per-sample step reachable from outside for the modulated path.
// Owned by value by an EffectChain. Threads: prepare() on the message thread; the rest on the
// thread that runs the chain.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "pads/SaturationTables.h"

#include <array>
#include <vector>

namespace tavi
{

class LadderFilter final
{
public:
    static constexpr int maxChannels = 2;

    LadderFilter();

    void setEnabled (bool shouldBeEnabled) noexcept        { enabled = shouldBeEnabled; }
    void prepare (const juce::dsp::ProcessSpec& spec);    // [message]
    void reset() noexcept;                                 // states zeroed, ramps at target

    // Mode 0..5; nothing when it is the current mode; otherwise new weights and a reset.
    void setMode (int newMode) noexcept;
    int getMode() const noexcept                           { return mode; }

    void setCutoffFrequencyHz (float cutoffHz) noexcept;   // ramps to the new cutoff
    void setResonance (float newResonance) noexcept;       // 0..1, ramps to 0.1 + 0.9 r
    void setDrive (float newDrive) noexcept;               // >= 1

    void updateCutoffFreq() noexcept;                      // cutoff target from the cutoff
    void updateSmoothers() noexcept;                       // one step of both ramps
    float processSample (float x, size_t channel) noexcept;

    // Block processing in place: per sample one ramp step, then every channel. [audio]
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    float getCutoffTransform() const noexcept              { return cutoffTransformValue; }
    float getScaledResonance() const noexcept              { return scaledResonanceValue; }

private:
    void setSampleRate (float sampleRate) noexcept;

    float drive = 1.2f, drive2 = 1.0f, gain = 1.0f, gain2 = 1.0f, comp = 0.5f;
    std::array<std::array<float, 5>, maxChannels> state {};
    std::array<float, 5> weights {};
    juce::SmoothedValue<float> cutoffTransformSmoother, scaledResonanceSmoother;
    float cutoffTransformValue = 0.0f, scaledResonanceValue = 0.0f;
    const SaturationTables::Table& saturationLUT = SaturationTables::tanh();
    float cutoffFreqHz = 200.0f;
    float resonance = 0.0f;
    float cutoffFreqScaler = 0.0f;
    int mode = -1;
    size_t numChannels = maxChannels;
    bool enabled = true;
};

} // namespace tavi
