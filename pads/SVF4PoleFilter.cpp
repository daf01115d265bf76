/*
 * Filters audio through one or two stages in series and then through a tanh table. process() picks
 * up a requested mode by itself, while processSample() runs with the mode applied last, so its
 * caller has to call updateFilterType() first for a new mode to be heard. The enabled and prepared
 * flags are read on the block path only.
 */
#include "pads/SVF4PoleFilter.h"

namespace tavi
{

SVF4PoleFilter::SVF4PoleFilter()
{
    // Brings the gain in line with a drive of 1: 0.6103 + 0.3903 = 1.0006.
    setDrive (1.0f);
}

void SVF4PoleFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    stage1.prepare (spec);
    stage2.prepare (spec);

    // The TPT stages turn unstable at and above half the sample rate; at 44.1 kHz and above
    // this leaves the whole 20 kHz range alone.
    maxCutoff = (float) (spec.sampleRate * 0.49);
    // The stored cutoff keeps the requested value and only the stages get the limited one: 20000
    // Hz at a 32 kHz rate becomes 15680 Hz, and returns to 20000 Hz at 48 kHz.
    stage1.setCutoffFrequency (juce::jmin (cutoff, maxCutoff));
    stage2.setCutoffFrequency (juce::jmin (cutoff, maxCutoff));
    prepared = true;
}

void SVF4PoleFilter::reset() noexcept
{
    stage1.reset();
    stage2.reset();
}

void SVF4PoleFilter::updateFilterType() noexcept
{
    // appliedMode starts at -1, so the first request goes through even for mode 0. A number
    // outside 0 to 5 leaves the last applied mode running.
    if (mode == appliedMode || mode < 0 || mode > 5)
        return;

    using Type = juce::dsp::StateVariableTPTFilterType;
    static constexpr Type types[] = { Type::lowpass, Type::bandpass, Type::highpass };

    reset();
    fourPole = mode >= 3;
    // Mode 4 gives 4 % 3 = 1, band-pass, with the second stage switched on.
    stage1.setType (types[mode % 3]);

    if (fourPole)
        stage2.setType (types[mode % 3]);

    appliedMode = mode;
}

void SVF4PoleFilter::setResonance (float stage1Q, float stage2Q) noexcept
{
    resonance = stage1Q;

    // Setting a value makes the stage recompute its coefficients, so an unchanged one is skipped.
    if (stage1.getResonance() != stage1Q)
        stage1.setResonance (stage1Q);

    if (stage2.getResonance() != stage2Q)
        stage2.setResonance (stage2Q);
}

void SVF4PoleFilter::setDrive (float newDrive) noexcept
{
    drive = newDrive;
    // A drive of 2 gives 0.160 * 0.6103 + 0.3903 = about 0.488.
    gain = std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
}

void SVF4PoleFilter::setCutoff (float cutoffHz) noexcept
{
    cutoff = cutoffHz;
    const auto limited = juce::jmin (cutoffHz, maxCutoff);

    // Comparing stage 1 is enough because both stages are given the same cutoff wherever it is
    // set.
    if (stage1.getCutoffFrequency() != limited)
    {
        stage1.setCutoffFrequency (limited);
        stage2.setCutoffFrequency (limited);
    }
}

void SVF4PoleFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! prepared || ! enabled || context.isBypassed)
        return;

    updateFilterType();

    stage1.process (context);

    if (fourPole)
        stage2.process (context);

    auto& block = context.getOutputBlock();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            data[i] = saturate (data[i]);
    }
}

float SVF4PoleFilter::processSample (float x, int channel, float cutoffHz) noexcept
{
    setCutoff (cutoffHz);

    auto y = stage1.processSample (channel, x);

    if (fourPole)
        y = stage2.processSample (channel, y);

    return saturate (y);
}

} // namespace tavi
