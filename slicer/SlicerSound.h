#pragma once

#include "files/LoadedSound.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <memory>
#include <vector>

// The slicer's loaded loop as a synthesiser sound: the loop audio (normal and stretched buffers),
// its slice markers and the audition range. Markers are seconds of the unstretched loop, ascending,
// first 0 and last the loop length; the lock guards them and the choice of the active buffer.
// Threads: markers and range are edited on the message thread (under the lock); voices read them
// on the audio thread with a try-lock; the atomics are read by the slicer page's timer.
class SlicerSound final : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SlicerSound>;

    // Takes the loop; refreshes its name and description and estimates its tempo.
    explicit SlicerSound (std::unique_ptr<LoadedSound> loop);

    bool appliesToNote (int) override     { return true; }
    bool appliesToChannel (int) override  { return true; }

    LoadedSound& getLoop() noexcept               { return *audio; }
    const LoadedSound& getLoop() const noexcept   { return *audio; }

    // The buffer voices play: the stretched one while stretching is on. Call with the lock held.
    const juce::AudioBuffer<float>& getActiveBuffer() const noexcept
    {
        return stretchOn ? *audio->processedAudio : *audio->audio;
    }

    // [message] Inserts a marker given in seconds of the played audio (divided by the stretch
    // ratio while stretched). The index is limited to 0..count.
    void insertSliceMarker (int index, double seconds);

    // [message] Replaces the markers (seconds of the unstretched loop), keeping them sane.
    void setMarkers (std::vector<double> newMarkers);
    std::vector<double> getMarkers() const;
    int getNumSlices() const;
    // [message] The number of markers (boundaries), under the lock.
    int getNumMarkers() const;
    // [message] Marker k in seconds of the played audio (times the stretch ratio while
    // stretched); -1 when k names no marker.
    double getMarkerTime (int k) const;
    // [message] The slice under a time of the played audio (a time on a boundary belongs to the
    // slice it starts): selects it and returns its range
    // (start, end); (0, 0) and no selection change when the time lies outside every slice.
    juce::Range<double> findSliceAt (double seconds);
    // The factor from stored (unstretched) marker times to played times. Call with the lock held.
    double getDisplayRatio() const noexcept   { return stretchOn && stretchRatio > 0.0 ? stretchRatio : 1.0; }

    // Keeps a marker list usable: ascending, inside [0, length], first 0, last the length.
    static void sanitiseMarkers (std::vector<double>& markers, double lengthSeconds);

    juce::CriticalSection lock;
    std::vector<double> markers;            // guarded by lock

    std::atomic<int> currentSlice { 0 };
    std::atomic<bool> sliceChanged { false };
    std::atomic<bool> playAllSlices { false };
    std::atomic<double> rangeStart { 0.0 }, rangeEnd { 0.0 };
    bool stretchOn = false;                 // changed under lock
    double stretchRatio = 1.0;              // changed under lock
    std::atomic<float> attack { 0.0f }, decay { 0.0f };
    double stretchedTempo = 0.0;            // tempo of the stretched buffer (message thread)

    // Length of the unstretched loop in seconds.
    double getNormalLengthSeconds() const noexcept;

private:
    std::unique_ptr<LoadedSound> audio;

    JUCE_DECLARE_NON_COPYABLE (SlicerSound)
};

// The loop tempo for a sound (see LoopTempo.h).
double estimateLoopBpm (SlicerSound& sound, const juce::AudioBuffer<float>* buffer);
