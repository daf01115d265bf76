/*
 * Derives a loop's tempo from its duration and a beat count. A stored count is used as it is;
 * otherwise the duration at the loop's tempo gives an estimate that powerOfTwoBeatsFor rounds, and
 * the count is written back to the loop.
 */
#include "LoopTempo.h"
#include "BpmEstimator.h"

#include <cmath>

int powerOfTwoBeatsFor (int e) noexcept
{
    // Estimates of 4 to 6 give 4 beats, 7 to 12 give 8.
    if (e < 2)  return 1;
    if (e < 4)  return 2;
    if (e < 7)  return 4;
    if (e < 13) return 8;
    if (e < 25) return 16;
    if (e < 49) return 32;
    if (e <= 96) return 64;
    return 0;
}

double estimateLoopBpm (LoadedSound& loop, const juce::AudioBuffer<float>* buffer)
{
    if (buffer == nullptr || buffer->getNumSamples() <= 0 || buffer->getNumChannels() <= 0
         || loop.sampleRate <= 0.0)
        return 0.0;

    const double duration = buffer->getNumSamples() / loop.sampleRate;
    const double tempo0 = loop.bpm > 0.1 ? loop.bpm : 120.0;
    double bpm = 0.0;

    if (loop.numBeats == 1)
        return tempo0;

    if (loop.numBeats > 1)
    {
        bpm = loop.numBeats * 60.0 / duration;
    }
    else if (loop.numBeats < 0)
    {
        bpm = 8 * 60.0 / duration;
    }
    else
    {
        // 2 s at 120 BPM gives e = 4, so 4 beats and 4 * 60 / 2 = 120 BPM.
        const int e = (int) std::rint (duration * tempo0 / 60.0);
        const int beats = powerOfTwoBeatsFor (e);

        if (beats == 1)
        {
            loop.numBeats = 1;
            return tempo0;
        }

        if (beats > 1)
        {
            loop.numBeats = beats;
            bpm = beats * 60.0 / duration;
        }
        else
        {
            BpmEstimator estimator ((float) loop.sampleRate);
            bpm = estimator.estimate (buffer->getReadPointer (0), buffer->getNumSamples());
        }
    }

    return std::rint (bpm * 10.0 + 0.000000015) / 10.0;
}
