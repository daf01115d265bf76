/*
 * Runs each sample through four one-pole stages with saturated feedback from the last stage, then
 * mixes the stage signals into the response of the chosen mode. The cutoff and resonance setters
 * only move ramp targets; updateSmoothers takes one ramp step, and processSample works with the
 * values that step left. Code that calls these two itself must step the ramps once per sample,
 * before the channels, as process does.
 */
#include "pads/LadderFilter.h"

namespace tavi
{

LadderFilter::LadderFilter()
{
    // An unrealistic rate until prepare, as JUCE's ladder does.
    setSampleRate (1000.0f);
    setResonance (0.0f);
    setDrive (1.2f);
    // Comes last: mode starts at -1, so the call is accepted, and its reset puts both ramps at the
    // targets set above.
    setMode (0);
}

void LadderFilter::setSampleRate (float sampleRate) noexcept
{
    cutoffFreqScaler = (float) (-2.0 * juce::MathConstants<double>::pi) / sampleRate;

    constexpr float rampSeconds = 0.05f;
    cutoffTransformSmoother.reset (sampleRate, rampSeconds);
    scaledResonanceSmoother.reset (sampleRate, rampSeconds);

    updateCutoffFreq();
}

void LadderFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    setSampleRate ((float) spec.sampleRate);
    numChannels = juce::jmin ((size_t) maxChannels, (size_t) spec.numChannels);
    reset();
}

void LadderFilter::reset() noexcept
{
    for (auto& s : state)
        s.fill (0.0f);

    cutoffTransformSmoother.setCurrentAndTargetValue (cutoffTransformSmoother.getTargetValue());
    scaledResonanceSmoother.setCurrentAndTargetValue (scaledResonanceSmoother.getTargetValue());
}

void LadderFilter::setMode (int newMode) noexcept
{
    if (newMode == mode || newMode < 0 || newMode > 5)
        return;

    // Stage-mix weights of JUCE's ladder, in this filter's mode order.
    static constexpr float table[6][5] = {
        { 0.0f,  0.0f,  1.0f,  0.0f, 0.0f },    // LP12
        { 0.0f,  0.0f, -1.0f,  1.0f, 0.0f },    // BP12
        { 1.0f, -2.0f,  1.0f,  0.0f, 0.0f },    // HP12
        { 0.0f,  0.0f,  0.0f,  0.0f, 1.0f },    // LP24
        { 0.0f,  0.0f,  1.0f, -2.0f, 1.0f },    // BP24
        { 1.0f, -4.0f,  6.0f, -4.0f, 1.0f }     // HP24
    };

    constexpr float outputGain = 1.2f;

    for (size_t i = 0; i < 5; ++i)
        weights[i] = table[newMode][i] * outputGain;

    // The low- and band-pass modes take half the driven input out of the feedback; the high-pass
    // modes 2 and 5 take none.
    comp = (newMode == 2 || newMode == 5) ? 0.0f : 0.5f;
    mode = newMode;
    reset();
}

void LadderFilter::setCutoffFrequencyHz (float cutoffHz) noexcept
{
    cutoffFreqHz = cutoffHz;
    updateCutoffFreq();
}

void LadderFilter::setResonance (float newResonance) noexcept
{
    resonance = newResonance;
    const auto target = 0.1f + 0.9f * resonance;

    if (! juce::approximatelyEqual (target, scaledResonanceSmoother.getTargetValue()))
        scaledResonanceSmoother.setTargetValue (target);
}

void LadderFilter::setDrive (float newDrive) noexcept
{
    drive = newDrive;
    // The gain falls as the drive rises, so quiet signals keep about their level: drive 1 gives
    // 1.0006, drive 2 about 0.488, a product of 0.976.
    gain = std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
    drive2 = drive * 0.04f + 0.96f;
    gain2 = std::pow (drive2, -2.642f) * 0.6103f + 0.3903f;
}

void LadderFilter::updateCutoffFreq() noexcept
{
    // The pole of each stage: 1000 Hz at a rate of 48000 gives about 0.877, and a higher cutoff
    // gives a smaller value.
    const auto target = std::exp (cutoffFreqHz * cutoffFreqScaler);

    if (! juce::approximatelyEqual (target, cutoffTransformSmoother.getTargetValue()))
        cutoffTransformSmoother.setTargetValue (target);
}

void LadderFilter::updateSmoothers() noexcept
{
    cutoffTransformValue = cutoffTransformSmoother.getNextValue();
    scaledResonanceValue = scaledResonanceSmoother.getNextValue();
}

float LadderFilter::processSample (float x, size_t channel) noexcept
{
    auto& s = state[channel];

    const auto a1 = cutoffTransformValue;
    const auto g = a1 * -1.0f + 1.0f;
    // b0 and b1 add up to g, which is 1 - a1, so each stage has unity gain at 0 Hz.
    const auto b0 = g * 0.76923076923f;
    const auto b1 = g * 0.23076923076f;

    const auto dx = gain * saturationLUT (drive * x);
    // s[4] still holds the last stage's output of the previous sample, so the feedback loop is one
    // sample late.
    const auto a  = dx + scaledResonanceValue * -4.0f * (gain2 * saturationLUT (drive2 * s[4]) - dx * comp);

    const auto b = b1 * s[0] + a1 * s[1] + b0 * a;
    const auto c = b1 * s[1] + a1 * s[2] + b0 * b;
    const auto d = b1 * s[2] + a1 * s[3] + b0 * c;
    const auto e = b1 * s[3] + a1 * s[4] + b0 * d;

    s[0] = a;
    s[1] = b;
    s[2] = c;
    s[3] = d;
    s[4] = e;

    return a * weights[0] + b * weights[1] + c * weights[2] + d * weights[3] + e * weights[4];
}

void LadderFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! enabled || context.isBypassed)
        return;

    auto& block = context.getOutputBlock();
    const auto channels = juce::jmin (block.getNumChannels(), numChannels);

    for (size_t n = 0; n < block.getNumSamples(); ++n)
    {
        // One step serves both channels; a step per channel would run the ramps of a stereo block
        // at double speed.
        updateSmoothers();

        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto* data = block.getChannelPointer (ch);
            data[n] = processSample (data[n], ch);
        }
    }
}

} // namespace tavi
