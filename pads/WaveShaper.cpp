/*
 * Distorts a signal in place with one of four curves. The soft and dirt curves replace the signal
 * in a single pass and need no prepare(). The rect and comp curves go through shapeMixed() in
 * pieces that fit the mixer, which blends them with the untouched input. One drive value sets the
 * pre-gain, the level compensation and the mix together.
 */
#include "pads/WaveShaper.h"

namespace tavi
{

WaveShaper::WaveShaper()
{
    // With this rule both sides have a gain of about 0.707 at a half-way mix.
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    mixer.setWetLatency (0.0f);
    setDrive (0.0f);
}

void WaveShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    maxBlockSize = juce::jmax ((juce::uint32) 1, spec.maximumBlockSize);
    mixerChannels = spec.numChannels;
    mixer.prepare ({ spec.sampleRate, (juce::uint32) maxBlockSize, spec.numChannels });
    mixer.reset();   // the mix starts at the current drive, without a ramp
}

void WaveShaper::setDrive (float driveAmount) noexcept
{
    // Only the mix is limited to 0..1; the pre-gain below follows the amount as given.
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, driveAmount));

    // A drive of 1..5 with a level compensation fitted to keep the loudness about even.
    drive = driveAmount * 4.0f + 1.0f;
    atanDrive = 3.0f * drive;
    // An amount of 0.25 gives a drive of 2 and a gain of about 0.488; atanDrive is then 6 and
    // atanGain 0.52 * 0.488 = about 0.254.
    gain = std::pow (drive, -2.642f) * 0.6103f + 0.3903f;
    atanGain = (atanDrive * 0.02f + 0.4f) * gain;
}

void WaveShaper::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    if (context.isBypassed || type <= none || type > comp)
        return;

    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const auto numSamples = block.getNumSamples();

    // The tables hold their end value for inputs beyond -5..5, so a strongly driven sample
    // flattens out there.
    if (type == soft || type == dirt)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto* data = block.getChannelPointer (ch);

            if (type == soft)
                for (size_t i = 0; i < numSamples; ++i)
                    data[i] = tanhLUT (drive * data[i]) * gain;
            else
                for (size_t i = 0; i < numSamples; ++i)
                    data[i] = atanLUT (atanDrive * data[i]) * atanGain;
        }
        return;
    }

    // The mixer holds at most one prepared block of dry signal: longer blocks go in pieces.
    const auto chunk = maxBlockSize;
    // A chunk of 0, the value before prepare(), would keep the loop below from advancing.
    if (chunk == 0 || numChannels > mixerChannels)
        return;   // not prepared for this block

    for (size_t start = 0; start < numSamples; start += chunk)
        shapeMixed (block.getSubBlock (start, juce::jmin (chunk, numSamples - start)));
}

void WaveShaper::shapeMixed (juce::dsp::AudioBlock<float> block) noexcept
{
    // The dry copy has to be taken first, because the loop overwrites the block.
    mixer.pushDrySamples (block);

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        const auto numSamples = block.getNumSamples();

        // The other curve here is a cube without table or compensation: at a drive of 1 it meets
        // its limit of 0.7 at an input of about 0.888.
        if (type == rect)
            for (size_t i = 0; i < numSamples; ++i)
                data[i] = sinabsLUT (drive * data[i]) * gain;
        else
            for (size_t i = 0; i < numSamples; ++i)
                data[i] = juce::jlimit (-0.7f, 0.7f, drive * data[i] * data[i] * data[i]);
    }

    mixer.mixWetSamples (block);
}

} // namespace tavi
