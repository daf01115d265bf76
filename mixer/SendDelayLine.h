// The send effects' stereo delay line: third-order Lagrange interpolation, sample for sample
// what juce::dsp::DelayLine<float, Lagrange3rd> gives, on a ZeroPageBuffer. A send holds
// seconds of audio per channel for its longest delay, yet most sends are never switched on:
// this line takes resident memory only as it is written, and a reset clears only what was.
// Threads: setMaximumDelayInSamples and prepare on the message thread while no block runs;
// everything else on the audio thread, never allocating.
#pragma once

#include <array>

#include <juce_dsp/juce_dsp.h>

#include "core/ZeroPageBuffer.h"

class SendDelayLine final
{
public:
    static constexpr int numChannels = 2;

    void setMaximumDelayInSamples (int maximumDelay);   // [message] takes effect in prepare
    void prepare();                                      // [message] a fresh, silent line
    // [message] Maps the whole line now, contents untouched, so the audio thread writing it
    // takes no page fault; for a line about to be used.
    bool populate() noexcept { return buffer.populate(); }
    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void reset() noexcept;
    void setDelay (float delayInSamples) noexcept;
    void pushSample (int channel, float sample) noexcept;
    float popSample (int channel) noexcept;

    // Each channel of the block through the line (push, then pop), in place.
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    float* channelData (int channel) noexcept { return buffer.data() + (size_t) channel * (size_t) totalSize; }

    ZeroPageBuffer buffer;
    int totalSize = 4;
    std::array<int, numChannels> writePos {}, readPos {};
    // Samples written per channel since the last reset, up to totalSize: the part a reset clears.
    std::array<int, numChannels> written {};
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
};
