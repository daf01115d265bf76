#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Finds the two channels of a host output bus inside the processor's output block, for the
// mixer's buses and the copy send. A bus the host has disabled, made mono or left out of the
// block it hands us is reported as unavailable, so nothing is ever written out of range.
// In the standalone application every route goes to the master (there is one output bus).
// Threads: built on the message thread; getStereoPair() on the audio thread (no allocation,
// no lock: it only reads the bus layout, which the host changes only while no block runs).
class HostOutputRouter final
{
public:
    HostOutputRouter (const juce::AudioProcessor& layoutOwner, bool isStandalone) noexcept
        : owner (layoutOwner), standalone (isStandalone) {}

    bool isStandalone() const noexcept { return standalone; }

    // [audio] Channels 0 and 1 of host output bus busIndex inside block; false when that bus
    // does not exist, is disabled, has fewer than two channels or lies beyond the block.
    bool getStereoPair (juce::AudioBuffer<float>& block, int busIndex, float*& left, float*& right) const noexcept;

    // [audio] Adds channels 0 and 1 of source (first numSamples) into host output bus
    // busIndex; returns false (and adds nothing) when the bus is unavailable.
    bool addToHostBus (juce::AudioBuffer<float>& block, int busIndex, const juce::AudioBuffer<float>& source, int numSamples) const noexcept;

private:
    const juce::AudioProcessor& owner;
    const bool standalone;
};
