#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The host's play head as seen by one chunk of a block longer than the prepared size: the
// position the host gave for the whole block, moved on by the chunk's offset while the
// transport runs (time in samples and seconds, and the position in quarters at the block's
// tempo), so that each chunk sees what a host would report for a block starting there.
// Threads: audio only (captured once per long block, read by the engine during each chunk).
class ChunkPlayHead final : public juce::AudioPlayHead
{
public:
    // Takes the host's position for the block; false when the host has no play head.
    bool capture (juce::AudioPlayHead* host, double sampleRate) noexcept
    {
        position = host != nullptr ? host->getPosition() : juce::Optional<PositionInfo>();
        rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        offset = 0;
        return host != nullptr;
    }

    void setOffset (int samplesFromBlockStart) noexcept { offset = samplesFromBlockStart; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! position.hasValue() || offset == 0 || ! position->getIsPlaying())
            return position;

        auto moved = *position;
        if (auto time = moved.getTimeInSamples())
            moved.setTimeInSamples (*time + offset);
        if (auto seconds = moved.getTimeInSeconds())
            moved.setTimeInSeconds (*seconds + offset / rate);
        if (auto ppq = moved.getPpqPosition())
            if (auto bpm = moved.getBpm())
                moved.setPpqPosition (*ppq + offset / rate * *bpm / 60.0);
        return moved;
    }

private:
    juce::Optional<PositionInfo> position;
    double rate = 44100.0;
    int offset = 0;
};
