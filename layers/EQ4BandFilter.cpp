/*
 * Filters a stereo block with one equaliser band whose settings glide to their targets. prime()
 * sets the rate and the ramps and clears the filters before audio runs; setTargets() then moves
 * the ramps. process() skips an inactive band, works sample by sample while a ramp moves and on
 * whole blocks otherwise. Both ways rebuild through updateCoefficients(), which writes the one
 * object that both channels read.
 */
#include "EQ4BandFilter.h"

EQ4BandFilter::EQ4BandFilter()
{
    // A second-order pass-through, shared by both channels; prime() and the audio thread only
    // ever rewrite its values, so the filters' state size never changes while audio runs.
    coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    leftFilter.coefficients = coefficients;
    rightFilter.coefficients = coefficients;
    reset();
}

std::array<float, 6> EQ4BandFilter::makeCoefficients (int bandType, double rate, float frequency, float width, float gain) noexcept
{
    using Array = juce::dsp::IIR::ArrayCoefficients<float>;

    // At 32 kHz the guard is 15968 Hz, so a 20 kHz band is built there instead. The floors below
    // keep zero and negative widths and gains out of the filter formulas.
    const auto nyquistGuard = (float) (rate * 0.499);
    frequency = juce::jlimit (1.0f, nyquistGuard, frequency);
    width = juce::jmax (0.01f, width);
    gain = juce::jmax (1.0e-6f, gain);

    switch (bandType)
    {
        case lowShelf:  return Array::makeLowShelf (rate, frequency, width, gain);
        case highShelf: return Array::makeHighShelf (rate, frequency, width, gain);
        default:        return Array::makePeakFilter (rate, frequency, width, gain);
    }
}

void EQ4BandFilter::reset() noexcept
{
    leftFilter.reset();
    rightFilter.reset();
}

void EQ4BandFilter::prime (double newSampleRate, float frequency, float width, float gain)
{
    sampleRate = newSampleRate;
    reset();

    const auto rampLength = (int) std::floor (rampLengthSeconds * sampleRate);

    for (auto* ramp : { &frequencyRamp, &widthRamp, &gainRamp })
        ramp->reset (rampLength);

    // Current and target are set alike, so a primed band starts on its settings without a glide.
    // At 44.1 kHz a later change takes 2205 samples.
    frequencyRamp.setCurrentAndTargetValue (frequency);
    widthRamp.setCurrentAndTargetValue (width);
    gainRamp.setCurrentAndTargetValue (gain);

    coefficientsNeedUpdate = true;
}

void EQ4BandFilter::setTargets (bool isActive, float frequency, float width, float gain) noexcept
{
    active.exchange (isActive);

    auto retarget = [this] (juce::SmoothedValue<float>& ramp, float value)
    {
        // An unchanged target leaves a running glide alone and asks for no rebuild.
        if (value != ramp.getTargetValue())
        {
            ramp.setTargetValue (value);
            coefficientsNeedUpdate = true;
        }
    };

    retarget (frequencyRamp, frequency);
    retarget (widthRamp, width);
    retarget (gainRamp, gain);
}

bool EQ4BandFilter::isRamping() const noexcept
{
    return frequencyRamp.isSmoothing() || widthRamp.isSmoothing() || gainRamp.isSmoothing();
}

void EQ4BandFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (! active.load())
        return;

    if (isRamping())
    {
        // The last ramp step lands on the target and the coefficients are built from it, so no
        // rebuild is owed after the glide. If it ends inside a block, the rest of the block keeps
        // those coefficients.
        coefficientsNeedUpdate = false;
        processRamping (context);
        return;
    }

    if (coefficientsNeedUpdate)
    {
        coefficientsNeedUpdate = false;
        updateCoefficients (false);
    }

    auto& block = context.getOutputBlock();

    if (block.getNumChannels() > 0)
    {
        auto left = block.getSingleChannelBlock (0);
        leftFilter.process (juce::dsp::ProcessContextReplacing<float> (left));
    }

    if (block.getNumChannels() > 1)
    {
        auto right = block.getSingleChannelBlock (1);
        rightFilter.process (juce::dsp::ProcessContextReplacing<float> (right));
    }
}

void EQ4BandFilter::processRamping (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();
    auto* left = numChannels > 0 ? block.getChannelPointer (0) : nullptr;
    auto* right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    for (size_t i = 0; i < numSamples; ++i)
    {
        // The ramps move once per sample, before either channel is filtered; stepping them per
        // channel would make a stereo glide run twice as fast.
        if (isRamping())
            updateCoefficients (true);

        if (left != nullptr)
            left[i] = leftFilter.processSample (left[i]);

        if (right != nullptr)
            right[i] = rightFilter.processSample (right[i]);
    }
}

void EQ4BandFilter::updateCoefficients (bool advanceRamps) noexcept
{
    if (sampleRate <= 0.0)
        return;

    // Without advancing, the targets are read and the ramps stay where they are.
    const float frequency = advanceRamps ? frequencyRamp.getNextValue() : frequencyRamp.getTargetValue();
    const float width = advanceRamps ? widthRamp.getNextValue() : widthRamp.getTargetValue();
    const float gain = advanceRamps ? gainRamp.getNextValue() : gainRamp.getTargetValue();

    // Rewritten in place: the coefficient storage was reserved when the object was made.
    *coefficients = makeCoefficients (type, sampleRate, frequency, width, gain);
}
