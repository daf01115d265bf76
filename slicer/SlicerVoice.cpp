/*
 * Plays one note by stepping a fractional position through the sound's active buffer and adding
 * the interpolated, enveloped samples to the output. startNote fixes the buffer, the end point and
 * the envelope times; renderNextBlock consumes them and begins the release shortly before the end.
 * Every way a note finishes goes through stopNow, which frees the voice. The slice indicator and
 * the whole-loop flag live in the sound, so whatever else reads that sound sees the changes made
 * here.
 */
#include "SlicerVoice.h"
#include "SlicerSound.h"

bool SlicerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SlicerSound*> (sound) != nullptr;
}

void SlicerVoice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound* s, int)
{
    auto* sound = dynamic_cast<SlicerSound*> (s);

    if (sound == nullptr)
        return;

    const auto& loop = sound->getLoop();
    const double rate = loop.sampleRate > 0.0 ? loop.sampleRate : 44100.0;
    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    velocity = newVelocity;
    // Source samples advanced per output sample: a 44100 Hz loop on a 48000 Hz device gives
    // 0.91875. The 44100 fallbacks keep this finite and above zero.
    increment = rate / outputRate;

    {
        const juce::ScopedLock sl (sound->lock);
        playBuffer = &sound->getActiveBuffer();
    }

    if (midiNoteNumber != 0)
    {
        // Clearing the flag stops renderNextBlock from moving the slice indicator during an
        // audition note.
        sound->playAllSlices = false;
        position = sound->rangeStart.load() * rate;
        end = sound->rangeEnd.load() * rate;
    }
    else
    {
        const juce::ScopedLock sl (sound->lock);
        const auto& markers = sound->markers;
        markerScale = sound->stretchOn ? sound->stretchRatio : 1.0;
        const double loopEnd = sound->getActiveBuffer().getNumSamples();

        // A list that lost its ends (edited to fewer than two markers) plays the whole loop.
        position = markers.empty() ? 0.0 : markers.front() * markerScale * rate;
        end = markers.size() < 2 ? loopEnd : markers.back() * markerScale * rate;
        // Markers are in seconds: 0, 0.5 and 1.0 at 44100 Hz and scale 1 put the end at 44100 and
        // the next slice at 22050.
        nextSliceStart = markers.size() < 2 ? loopEnd : markers[1] * markerScale * rate;
        sound->currentSlice = 0;
        sound->playAllSlices = true;
        sound->sliceChanged = true;
    }

    position = juce::jmax (0.0, position);
    playPosition = (int) position;

    const float attackSeconds = sound->attack.load();
    const float decaySeconds = sound->decay.load();
    releaseSamples = releaseTime * rate;
    // The hold is what attack and decay leave of the range, in source samples: 1 s at 44100 Hz
    // with 0.1 s and 0.2 s leaves 30870.
    const double holdSamples = (end - position) - rate * (attackSeconds + decaySeconds);

    // The envelope gets the source rate and the step per output sample, the same units as
    // position, and must have its times before it starts.
    envelope.setSampleRate ((float) rate);
    envelope.setRateScale ((float) increment);
    envelope.setTimes (attackSeconds, (float) holdSamples, decaySeconds, releaseTime);
    envelope.start();
}

void SlicerVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff && envelope.isActive())
    {
        envelope.startRelease();

        // While the release runs the voice stays allocated, and renderNextBlock stops it when the
        // envelope finishes.
        if (envelope.isActive())
            return;
    }

    stopNow();
}

void SlicerVoice::stopNow() noexcept
{
    // The null buffer makes later render calls return early, and clearCurrentNote lets the
    // synthesiser reuse the voice.
    envelope.reset();
    playBuffer = nullptr;
    playPosition = -1;
    clearCurrentNote();
}

void SlicerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto* sound = dynamic_cast<SlicerSound*> (getCurrentlyPlayingSound().get());

    if (sound == nullptr)
        return;

    if (playBuffer == nullptr)
        return;

    const auto& buffer = *playBuffer;
    const int length = buffer.getNumSamples();

    if (length <= 0 || buffer.getNumChannels() <= 0)
    {
        stopNow();
        return;
    }

    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : left;
    const double rate = sound->getLoop().sampleRate > 0.0 ? sound->getLoop().sampleRate : 44100.0;

    if (sound->playAllSlices)
    {
        // The page edits markers under this lock: when it holds it, the indicator moves on at the
        // next block instead of this one - the audio never waits.
        const juce::ScopedTryLock stl (sound->lock);

        if (stl.isLocked())
        {
            const auto& markers = sound->markers;
            const int slice = sound->currentSlice.load();

            // Three markers bound two slices, so the indicator may go from 0 to 1 but no further;
            // this also keeps slice + 2 inside the list.
            if (slice < (int) markers.size() - 2 && position > nextSliceStart)
            {
                sound->currentSlice = slice + 1;
                nextSliceStart = markers[(size_t) slice + 2] * markerScale * rate;
                sound->sliceChanged = true;
            }
        }
    }

    const int numOutputs = output.getNumChannels();
    float* out0 = numOutputs > 0 ? output.getWritePointer (0, startSample) : nullptr;
    float* out1 = numOutputs > 1 ? output.getWritePointer (1, startSample) : nullptr;
    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    increment = rate / outputRate;

    for (int k = 0; k < numSamples; ++k)
    {
        const int i = (int) position;

        if (i < 0 || i >= length)
        {
            stopNow();
            return;
        }

        // The sample after the last one is the last one again: never read past the buffer.
        const int j = i + 1 < length ? i + 1 : i;
        const auto f = (float) (position - i);
        const float l = left[i] * (1.0f - f) + left[j] * f;
        const float r = right[i] * (1.0f - f) + right[j] * f;
        const float g = envelope.next() * velocity;

        if (out1 != nullptr)
        {
            // Output is added, not assigned, because the voices share one buffer.
            out0[k] += l * g;
            out1[k] += r * g;
        }
        else if (out0 != nullptr)
        {
            out0[k] += (l * g + r * g) * 0.5f;
        }

        position += increment;

        if (envelope.isFinished())
        {
            stopNow();
            return;
        }

        // At 44100 Hz the release begins about 178.4 source samples before the end (176.4 plus 2).
        // The state test keeps it from restarting on each following sample.
        if (position > end - releaseSamples - 2.0
             && envelope.getState() != SlicerEnvelope::release)
            envelope.startRelease();

        playPosition = (int) position;
    }
}
