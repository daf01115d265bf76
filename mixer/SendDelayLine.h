// The send effects' stereo delay line: third-order Lagrange interpolation, sample for sample
// what juce::dsp::DelayLine<float, Lagrange3rd> gives, on a ZeroPageBuffer. A send holds
// seconds of audio per channel for its longest delay, yet most sends are never switched on:
// this line takes resident memory only as it is written, and a reset clears only what was.
// Threads: setMaximumDelayInSamples and prepare on the thread that prepares (the message thread
// or a host's own) while no block runs; populate on the message thread at any time, or after
// prepare on its thread, kept off a block that prepare is replacing by a lock the audio thread
// never takes; everything else on the audio thread, never allocating.
#pragma once

#include <array>
#include <mutex>

#include <juce_dsp/juce_dsp.h>

#include "core/ZeroPageBuffer.h"

class SendDelayLine final
{
public:
    static constexpr int numChannels = 2;

    // [preparing thread, no block running] takes effect in prepare
    void setMaximumDelayInSamples (int maximumDelay);
    void prepare();   // [preparing thread, no block running] a fresh, silent line
    // [message or preparing thread] Maps the whole line now, contents untouched, so the audio thread writing it
    // takes no page fault; for a line about to be used. While a preparation replaces the line it
    // does nothing and returns false: the preparation maps the new line itself if it is in use.
    bool populate() noexcept;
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
    // Held by prepare while it replaces the block and tried by populate: a populate never maps a
    // block being unmapped, nor reads its address half-written.
    std::mutex replacing;
    int totalSize = 4;
    std::array<int, numChannels> writePos {}, readPos {};
    // Samples written per channel since the last reset, up to totalSize: the part a reset clears.
    std::array<int, numChannels> written {};
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
};
