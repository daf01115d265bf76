// A play head for tests: with or without a position, tempo, time signature and transport.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return position;
    }

    void setTempo (double bpm)                 { position.setBpm (bpm); }
    void setPlaying (bool playing)             { position.setIsPlaying (playing); }
    void setTimeSignature (int num, int den)   { position.setTimeSignature (TimeSignature { num, den }); }
    void setTimeInSamples (juce::int64 t)      { position.setTimeInSamples (t); }
    void setPpqPosition (double ppq)           { position.setPpqPosition (ppq); }
    void advance (int numSamples, double sampleRate)
    {
        const auto time = position.getTimeInSamples().orFallback (0) + numSamples;
        position.setTimeInSamples (time);
        if (auto bpm = position.getBpm())
        {
            if (exactPositions)
                position.setPpqPosition ((double) time / sampleRate * *bpm / 60.0);
            else
                position.setPpqPosition (position.getPpqPosition().orFallback (0.0) + numSamples / sampleRate * *bpm / 60.0);
        }
    }

    // Off: the position in quarters adds up block by block, as many hosts do. On: it is computed
    // from the sample position at a constant tempo from sample 0, as a host with exact positions.
    bool exactPositions = false;
    bool hasPosition = true;
    PositionInfo position;
};
