/*
 * Keeps a loop's slice boundaries in seconds of the unstretched audio and converts at the edges:
 * times coming in are divided by the stretch ratio, times going out are multiplied by it. Changing
 * the ratio therefore leaves the stored markers alone. Construction fills in whatever the loop
 * lacks and starts with one slice spanning it; later edits and lookups take the lock.
 */
#include "SlicerSound.h"
#include "LoopTempo.h"

#include <algorithm>
#include <cmath>

SlicerSound::SlicerSound (std::unique_ptr<LoadedSound> loop)
    : audio (loop != nullptr ? std::move (loop) : std::make_unique<LoadedSound>())
{
    // Both buffers must exist, even if empty, because getActiveBuffer dereferences whichever one
    // the stretch switch selects.
    if (audio->audio == nullptr)
        audio->audio = std::make_unique<juce::AudioBuffer<float>>();

    if (audio->processedAudio == nullptr)
        audio->processedAudio = std::make_unique<juce::AudioBuffer<float>>();

    if (audio->sampleRate <= 0.0)
        audio->sampleRate = 44100.0;

    audio->updateDescription();
    audio->lengthInSamples = audio->audio->getNumSamples();
    audio->lengthInSeconds = audio->lengthInSamples / audio->sampleRate;
    audio->numBeats = 0;
    audio->bpm = estimateLoopBpm (*audio, audio->audio.get());

    markers = { 0.0, getNormalLengthSeconds() };
    rangeEnd = getNormalLengthSeconds();
}

double SlicerSound::getNormalLengthSeconds() const noexcept
{
    return audio->sampleRate > 0.0 ? audio->audio->getNumSamples() / audio->sampleRate : 0.0;
}

void SlicerSound::insertSliceMarker (int index, double seconds)
{
    const juce::ScopedLock sl (lock);
    // With stretching on at ratio 2, a marker set at 3.0 s of played audio is stored as 1.5.
    const double value = seconds / (stretchOn && stretchRatio > 0.0 ? stretchRatio : 1.0);
    index = juce::jlimit (0, (int) markers.size(), index);
    markers.insert (markers.begin() + index, value);
}

void SlicerSound::setMarkers (std::vector<double> newMarkers)
{
    // Sorting and allocating happen before the lock is taken, so it is held only for the swap.
    sanitiseMarkers (newMarkers, getNormalLengthSeconds());
    const juce::ScopedLock sl (lock);
    markers.swap (newMarkers);
}

std::vector<double> SlicerSound::getMarkers() const
{
    const juce::ScopedLock sl (lock);
    return markers;
}

int SlicerSound::getNumSlices() const
{
    const juce::ScopedLock sl (lock);
    return juce::jmax (0, (int) markers.size() - 1);
}

int SlicerSound::getNumMarkers() const
{
    const juce::ScopedLock sl (lock);
    return (int) markers.size();
}

double SlicerSound::getMarkerTime (int k) const
{
    const juce::ScopedLock sl (lock);
    if (! juce::isPositiveAndBelow (k, (int) markers.size()))
        return -1.0;
    return markers[(size_t) k] * getDisplayRatio();
}

juce::Range<double> SlicerSound::findSliceAt (double seconds)
{
    const juce::ScopedLock sl (lock);
    if (markers.empty())
        return {};

    const double r = getDisplayRatio();
    const double u = seconds / r;
    // The first marker beyond u ends the slice: with markers 0, 1, 2 and u = 1, p is 2 and slice 1
    // is selected.
    const auto p = (int) (std::upper_bound (markers.begin(), markers.end(), u) - markers.begin());

    if (p > 0 && u < markers.back())
    {
        currentSlice = p - 1;
        const double start = markers[(size_t) p - 1] * r;
        return { start, juce::jmax (markers[(size_t) p] * r, start) };
    }
    return {};
}

void SlicerSound::sanitiseMarkers (std::vector<double>& list, double lengthSeconds)
{
    lengthSeconds = juce::jmax (0.0, lengthSeconds);
    std::sort (list.begin(), list.end());
    std::vector<double> kept { 0.0 };

    // The strict comparisons drop duplicates and both end points, which are added separately: 0,
    // 0.5, 0.5, 3 with length 2 becomes 0, 0.5, 2.
    for (auto m : list)
        if (std::isfinite (m) && m > kept.back() && m < lengthSeconds)
            kept.push_back (m);

    kept.push_back (lengthSeconds);
    list.swap (kept);
}

double estimateLoopBpm (SlicerSound& sound, const juce::AudioBuffer<float>* buffer)
{
    return estimateLoopBpm (sound.getLoop(), buffer);
}
