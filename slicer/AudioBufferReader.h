#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <cstring>

namespace tavi
{

// A reader over an in-memory buffer that it does not own (format name "AudioBuffer"), so the
// waveform cache can read a sample that lives in memory like a file. Channels the buffer lacks
// and positions past its end read as zeros. The buffer must outlive the reader and stay
// unchanged while it is read. Threads: whichever thread reads (the thumbnail cache's thread,
// or the message thread while drawing).
template <typename SampleType>
class AudioBufferReader final : public juce::AudioFormatReader
{
public:
    AudioBufferReader (const juce::AudioBuffer<SampleType>& source, double rate)
        : juce::AudioFormatReader (nullptr, "AudioBuffer"), buffer (source)
    {
        sampleRate = rate;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = buffer.getNumSamples();
        numChannels = (unsigned int) buffer.getNumChannels();
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        for (int ch = 0; ch < numDestChannels; ++ch)
        {
            auto* dest = reinterpret_cast<float*> (destChannels[ch]);

            if (dest == nullptr)
                continue;

            dest += startOffsetInDestBuffer;
            std::memset (dest, 0, sizeof (float) * (size_t) juce::jmax (0, numSamples));

            if (ch >= buffer.getNumChannels())
                continue;

            const auto first = juce::jmax ((juce::int64) 0, startSampleInFile);
            const auto last = juce::jmin ((juce::int64) buffer.getNumSamples(), startSampleInFile + numSamples);
            const auto* src = buffer.getReadPointer (ch);

            for (auto i = first; i < last; ++i)
                dest[i - startSampleInFile] = (float) src[i];
        }

        return true;
    }

private:
    const juce::AudioBuffer<SampleType>& buffer;
};

} // namespace tavi
