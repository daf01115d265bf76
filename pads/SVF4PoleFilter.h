// The "Analog" filter of pads and buses: one or two JUCE state-variable (TPT) stages in series
// (12 or 24 dB per octave; low-, band- or high-pass) followed by a tanh saturation with a
// level compensation. Modes: 0 LP12, 1 BP12, 2 HP12, 3 LP24, 4 BP24, 5 HP24; a new mode is
// stored as a request and applied, with both stages reset, at the next processing.
// Owned by value by an EffectChain. Threads: prepare() on the message thread; the rest on the
// thread that runs the chain.
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "pads/SaturationTables.h"

namespace tavi
{

class SVF4PoleFilter final
{
public:
    SVF4PoleFilter();

    void prepare (const juce::dsp::ProcessSpec& spec);    // [message]
    void reset() noexcept;
    void setEnabled (bool shouldBeEnabled) noexcept        { enabled = shouldBeEnabled; }

    void setMode (int newMode) noexcept                    { mode = newMode; }
    int getMode() const noexcept                           { return mode; }
    int getAppliedMode() const noexcept                    { return appliedMode; }

    // Applies a requested mode: resets both stages and sets their types. [audio]
    void updateFilterType() noexcept;

    // Stage 1 takes the resonance (Q), stage 2 stays at 1/sqrt 2. [audio]
    void setResonance (float stage1Q, float stage2Q) noexcept;

    // Saturation pre-gain d >= 1 with its compensation d^-2.642 * 0.6103 + 0.3903. [audio]
    void setDrive (float newDrive) noexcept;

    // Both stages' cutoff, kept below the Nyquist frequency. [audio]
    void setCutoff (float cutoffHz) noexcept;
    float getCutoff() const noexcept                       { return cutoff; }

    // Block processing in place. [audio]
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // One sample of one channel at the given cutoff (the modulated path). [audio]
    float processSample (float x, int channel, float cutoffHz) noexcept;

private:
    float saturate (float y) const noexcept               { return saturationLUT (drive * y) * gain; }

    juce::dsp::StateVariableTPTFilter<float> stage1, stage2;
    int mode = 0;
    int appliedMode = -1;
    float cutoff = 1000.0f;
    float resonance = 0.0f;
    float drive = 1.0f;
    float gain = 1.0f;
    bool enabled = true;
    bool fourPole = false;
    bool prepared = false;
    float maxCutoff = 20000.0f;
    const SaturationTables::Table& saturationLUT = SaturationTables::tanh();
};

} // namespace tavi
