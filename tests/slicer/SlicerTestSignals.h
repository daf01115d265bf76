// Generated audio for the slicer tests: silent buffers with short bright clicks at known frames.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>
#include <vector>

namespace slicertest
{
    // A 5 kHz burst decaying over about 20 ms, starting at each frame in clickFrames.
    inline juce::AudioBuffer<float> makeClicks (int numChannels, int numSamples, const std::vector<int>& clickFrames,
                                                double sampleRate = 44100.0, float amplitude = 0.8f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();

        for (auto start : clickFrames)
        {
            const int length = (int) (0.02 * sampleRate);

            for (int k = 0; k < length && start + k < numSamples; ++k)
            {
                const auto value = amplitude * (float) (std::sin (juce::MathConstants<double>::twoPi * 5000.0 * k / sampleRate)
                                                        * std::exp (-k / (0.005 * sampleRate)));

                for (int ch = 0; ch < numChannels; ++ch)
                    buffer.setSample (ch, start + k, value);
            }
        }

        return buffer;
    }

    // A slow sine, for jobs whose result is compared sample by sample.
    inline juce::AudioBuffer<float> makeTone (int numChannels, int numSamples, double sampleRate = 44100.0, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * ch) * i / sampleRate));

        return buffer;
    }
}
