// Small generated signals and helpers shared by the effect kernel tests.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "pads/EffectChainSettings.h"

#include <cmath>

namespace effect_test
{
    inline juce::dsp::ProcessSpec spec (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
    {
        return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
    }

    // Fills every channel with a sine that continues from sample index startSample.
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate,
                          float amplitude, juce::int64 startSample = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency
                                                                       * (double) (startSample + i) / sampleRate));
    }

    // A deterministic noise-like signal with different content per channel.
    inline void fillNoise (juce::AudioBuffer<float>& buffer, float amplitude, int seed = 1)
    {
        juce::Random random (seed);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    }

    inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    // Every section of the chain on, with settings that audibly change the sound (the chain
    // tests and the effects benchmark share it).
    inline EffectChainSettings everySectionOn (int filterMode = 1)
    {
        EffectChainSettings s;
        s.distortionOn = true;
        s.bitCrusherBits = 10.0f;
        s.bitCrusherRate = 0.8f;
        s.waveShaperDrive = 0.4f;
        s.waveShaperType = 3;
        s.ringFreq = 440.0f;
        s.ringDepth = 0.5f;
        s.filterOn = true;
        s.filterMode = filterMode;
        s.filterCut = 3000.0f;
        s.filterRes = 0.3f;
        s.filterDrive = 0.2f;
        s.compOn = true;
        s.compThreshold = -18.0f;
        s.compRatio = 3.0f;
        s.compAttack = 0.005f;
        s.compRelease = 0.1f;
        s.compMakeup = 3.0f;
        s.transientOn = true;
        s.transientAttack = 0.5f;
        s.transientSustain = -0.3f;
        s.transientGain = 2.0f;
        s.transientClipperType = 1;
        return s;
    }
}
