/*
 * Plays one layer's audio as a voice, either live under the synthesiser or offline through a
 * direct start. Starting a note turns parameters, markers and velocity into a source position, a
 * step rate, gains and envelopes, all of which the render code then advances sample by sample.
 * Each block takes volume, pan and cut filters afresh, then adds samples straight into the output
 * or through a scratch buffer when a filter is on. Inside a block, long steady stretches go to a
 * fast interpolation kernel and everything else to a general loop. The sample rate must be set
 * before preparing, and both before a note is set up.
 */
#include "LayerVoice.h"

#include "../core/BlockOps.h"
#include "../core/PadStepValues.h"
#include "../core/VelocityLookupTable.h"
#include "VoiceInterpolator.h"

#include <cmath>
#include <cstdint>

#if defined (__SSE2__) || defined (_M_X64)
 #include <immintrin.h>
#endif

namespace
{
    inline float valueOr (const LiveParameterValue& parameter, float fallback) noexcept
    {
        return parameter.loadOr (fallback);
    }

    // The fallback of 0 lies below the 0.5 threshold, so a switch that yields its fallback counts
    // as off.
    bool isOn (const LiveParameterValue& parameter) noexcept
    {
        return valueOr (parameter, 0.0f) >= 0.5f;
    }

    // Square-root (3 dB) pan law, scaled so that the centre gives 1.0 on both sides.
    void computePanGains (float pan, float& left, float& right) noexcept
    {
        const float p = (pan + 1.0f) * 0.5f;
        left = std::sqrt (1.0f - p) * 1.4142135f;
        right = std::sqrt (p) * 1.4142135f;
    }

    // Cutoffs are kept below the output's Nyquist frequency: at low output rates a cutoff
    // the parameter allows would otherwise make the filter unstable.
    float limitCutoff (float cutoff, double sampleRate) noexcept
    {
        // At 32000 Hz the ceiling is 15680 Hz, so a cutoff of 20000 Hz is pulled down to it; at
        // 44100 Hz the ceiling is 21609 Hz and 20000 Hz passes unchanged.
        return juce::jlimit (10.0f, (float) (sampleRate * 0.49), cutoff);
    }
}

LayerVoice::LayerVoice()
{
    lowPassFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highPassFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    // A resonance of one over the square root of two gives a flat passband, with no peak at the
    // cutoff.
    lowPassFilter.setResonance (0.70710677f);
    highPassFilter.setResonance (0.70710677f);
}

LayerVoice::~LayerVoice() = default;

bool LayerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<LayerSound*> (sound) != nullptr;
}

// May allocate and clears the filter state, so it belongs before rendering and not inside it. The
// own scratch buffer is sized only when no shared one is set.
void LayerVoice::prepare (int newBlockSize)
{
    blockSize = juce::jmax (1, newBlockSize);

    if (sharedScratch == nullptr && (ownScratch.getNumChannels() != 2 || ownScratch.getNumSamples() != blockSize))
        ownScratch.setSize (2, blockSize);

    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const juce::dsp::ProcessSpec spec { outputRate, (juce::uint32) blockSize, 2 };
    lowPassFilter.prepare (spec);
    highPassFilter.prepare (spec);
    // The cutoffs are set again here because their ceiling depends on the output rate, and
    // updateLayerCutFilters touches a filter only when its parameter has changed.
    lowPassFilter.setCutoffFrequency (limitCutoff (lastLowPass, outputRate));
    highPassFilter.setCutoffFrequency (limitCutoff (lastHighPass, outputRate));
}

LayerSound* LayerVoice::currentLayerSound() const noexcept
{
    if (mode != live)
        return offlineSound.get();

    // The framework holds the playing sound exactly while the voice is active, so the pointer
    // taken at the note's start is good for as long as that lasts (no reference count touched).
    return isVoiceActive() ? playingSound : nullptr;
}

// Expects a magnitude from 0 to 1; without a table the velocity passes through linearly.
float LayerVoice::curveVelocity (float magnitude) const noexcept
{
    const auto* table = velocityTable.load();
    return table != nullptr ? table->lookup (magnitude) : magnitude;
}

//==============================================================================
void LayerVoice::startNote (int, float velocity, juce::SynthesiserSound* sound, int)
{
    auto* layerSound = dynamic_cast<LayerSound*> (sound);
    playingSound = layerSound;

    if (layerSound == nullptr)
        return;

    muted = false;

    // Solo wins over mute: a layer with both on still plays. A layer without solo is silent when
    // it is muted or when any layer is soloed.
    if (! isOn (layerSound->layer.solo)
        && (isOn (layerSound->layer.mute) || layerSound->anyLayerSoloed.load()))
    {
        muted = true;
        // The synthesiser has already marked this voice as playing when it calls startNote, so the
        // note must be cleared here or the voice would stay taken without sounding.
        clearCurrentNote();
        return;
    }

    if (! setupLayerNote (*layerSound, velocity))
        clearCurrentNote();
}

// Turns parameters into the running state of one note, and returns false when there is nothing to
// play. The order matters: the rate needs the pitch, and the envelopes need the rate, the start
// position and the end position. It also depends on the mode and the output rate being set
// beforehand.
bool LayerVoice::setupLayerNote (LayerSound& sound, float velocity)
{
    const auto* record = sound.getLoadedSound();
    const auto* buffer = sound.getActiveBuffer();
    sourceRate = record != nullptr ? record->sampleRate : 0.0;
    const double outputRate = getSampleRate();

    // Nothing to read: the note ends before it reads a single sample.
    if (record == nullptr || buffer == nullptr || sourceRate <= 0.0 || outputRate <= 0.0
        || record->lengthInSamples <= 0 || buffer->getNumSamples() < 2 || buffer->getNumChannels() < 1)
    {
        playPosition.store (-1, std::memory_order_relaxed);
        return false;
    }

    readChannels[0] = buffer->getReadPointer (0);
    readChannels[1] = sound.rightChannelToRead (*buffer);
    readAvailable = buffer->getNumSamples();

    const auto& padParams = sound.pad;
    const auto& layerParams = sound.layer;

    // The sign of the velocity only selects an audition; its size still sets the level. A velocity
    // of -0.5 plays at curveVelocity (0.5), without humanizing, velocity scaling or pan offset.
    audition = velocity < 0.0f;
    const float a = curveVelocity (juce::jmin (1.0f, std::abs (velocity)));
    auditionLevel = audition ? a : 0.0f;

    const bool humanize = mode == live && isOn (padParams.humanizeIsOn);
    const auto random = sound.getHumanizeRandomValues();

    pitchEnvelopeOn = isOn (layerParams.pitchEnvIsOn);

    if (pitchEnvelopeOn)
        pitchEnvelope.setup (valueOr (layerParams.pitchEnvP1, 0.0f), valueOr (layerParams.pitchEnvT1, 0.5f),
                             valueOr (layerParams.pitchEnvP2, 0.0f), valueOr (layerParams.pitchEnvT2, 0.5f),
                             sourceRate);
    else
        pitchEnvelope.reset();

    int stepPan = 0, stepPitch = 0, stepCents = 0;

    if (padParams.stepValues != nullptr)
    {
        stepPan = padParams.stepValues->pan.load();
        stepPitch = padParams.stepValues->pitch.load();
        stepCents = padParams.stepValues->cents.load();
    }

    // The pitch is summed in semitones. For example, 50 step cents, 2 step semitones, a layer
    // pitch of -1 and a pad pitch of 0 give 0.5 + 2 - 1 = 1.5.
    pitch = (float) stepCents * 0.01f + (float) stepPitch
            + valueOr (layerParams.pitch, 0.0f) + valueOr (padParams.pitch, 0.0f);

    if (! audition)
    {
        if (humanize)
            pitch += valueOr (padParams.humanizePitch, 0.0f) * random.pitch;

        if (mode != offlineLayer)
            pitch += valueOr (padParams.velToPitch, 0.0f) * a;
    }

    baseRatio = sourceRate / outputRate;
    // The rate is the number of source samples per output sample. A 44100 Hz source in an 88200 Hz
    // output has a base ratio of 0.5, and 12 semitones up double that to 1.
    rate = std::exp2 ((double) pitch / 12.0) * baseRatio;

    if (! audition)
    {
        const float velToAmp = valueOr (padParams.velToAmp, 0.0f);
        // The amount blends between full level and the curved velocity: with an amount of 0.5 and
        // a velocity of 0.4 the gain is 1 - 0.5 + 0.2 = 0.7. With an amount of 0 the velocity has
        // no effect.
        float gain = 1.0f - velToAmp + a * velToAmp;

        if (humanize)
            gain += valueOr (padParams.humanizeVelocity, 0.0f) * random.velocity;

        gains[0] = gains[1] = juce::jlimit (0.0f, 1.0f, gain);
    }

    // The filters still hold the tail of the voice's previous note, which would otherwise leak
    // into the start of this one.
    lowPassFilter.reset();
    highPassFilter.reset();

    const auto [startMarker, endMarker] = sound.getMarkersSeconds();
    // An end marker beyond the record is cut to the record's length, so the end fade is timed
    // against audio that exists.
    endPosition = juce::jmin ((double) record->lengthInSamples, endMarker * sourceRate);
    startOffset = (audition || ! humanize) ? 0.0 : (double) (valueOr (padParams.humanizeStart, 0.0f) * random.start);
    positionSeconds = startMarker + startOffset;
    // A negative humanize offset can reach before the start of the audio, so the position is held
    // at 0. With a marker at 0.1 s, an offset of 0.02 s and a 48000 Hz source, reading starts at
    // sample 5760.
    position = juce::jmax (positionSeconds * sourceRate, 0.0);
    playPosition.store ((int) position, std::memory_order_relaxed);

    setupAmpEnvelope (sound);

    // The envelope crosses over only when its lock is free right now; otherwise this note
    // keeps the copy of an earlier one. A copy taken from another sound object never counts
    // as current.
    if (envelopeSource != &sound)
    {
        envelopeCopy.version = -1;
        envelopeSource = &sound;
    }

    if (sound.tryCopyEnvelopeIfNewer (envelopeCopy))
        envelopeCursor.prepare (envelopeCopy);

    // Runs whether or not a new copy was taken, so a note that keeps the earlier copy restarts the
    // cursor too.
    envelopeCursor.restart();

    inverseSourceRate = 1.0 / sourceRate;

    padEnvelopeOn = mode != offlineLayer && isOn (padParams.ampEnvIsOn);
    released = false;
    forcedRelease = false;

    if (padEnvelopeOn)
        setupPadEnvelope (sound);

    const float humanizeDelay = (humanize && ! audition) ? valueOr (padParams.humanizeTime, 0.0f) * random.time : 0.0f;
    // Counted in output samples, unlike the source positions above: an offset of 0.01 s at 48000
    // Hz waits 480 samples. A negative sum starts at once. Auditions skip the humanize part but
    // keep the layer's own offset.
    preDelay = juce::jmax (0, (int) (outputRate * (humanizeDelay + valueOr (layerParams.sampleOffset, 0.0f))));

    panOffset = audition ? 0.0f
                         : (float) stepPan * 0.01f + (humanize ? valueOr (padParams.humanizePan, 0.0f) * random.pan : 0.0f);
    return true;
}

// Attack and release are passed in seconds but the hold in source samples. With no start offset,
// 48000 samples at 48000 Hz, an attack of 0.01 s and a release of 0.02 s leave a hold of 48000 -
// 1440 = 46560.
void LayerVoice::setupAmpEnvelope (LayerSound& sound)
{
    const float attack = (float) sound.startSmoothing.load();
    const float releaseTime = (float) sound.endSmoothing.load();
    const double hold = (endPosition - position) - (attack + releaseTime) * sourceRate - sourceRate * startOffset;
    releaseLength = releaseTime * sourceRate;

    smoothing.setSampleRate ((float) sourceRate);
    smoothing.setParameters (attack, (float) hold, releaseTime);
    // Marks the rate as already applied, so the first sample does not trigger rerate.
    previousRate = rate;
    smoothing.setRateMultiplier ((float) rate);
    smoothing.start();
    updateEndLimits();
}

// The release time stays 0 here because stopNote fills it in at the note-off, from the parameter's
// value at that moment. The attack, hold and decay are kept in fields so that stopNote can pass
// the same values again.
void LayerVoice::setupPadEnvelope (LayerSound& sound)
{
    released = false;
    padEnvelopeValue = 0.0f;
    padAttack = valueOr (sound.pad.ampAttack, 0.0f);
    padHold = (float) sourceRate * valueOr (sound.pad.ampHold, 0.0f);
    padDecay = valueOr (sound.pad.ampDecay, 0.0f);

    padEnvelope.setSampleRate ((float) sourceRate);
    padEnvelope.setParameters (padAttack, padHold, padDecay, 0.0f);
    padEnvelope.setRateMultiplier ((float) rate);
    padEnvelope.recalculateRates();
    padEnvelope.start();
}

// Must run again whenever the rate or the release length changes. The margin is 2 source samples
// at normal rates and grows below a rate of 0.625; a rate of 0.25 gives 5. With an end at 1000, a
// rate of 1 and a release of 100 samples, the limit is 998 and the fade starts at 898.
void LayerVoice::updateEndLimits() noexcept
{
    const double margin = juce::jmax (1.25 / rate, 2.0);
    endLimit = endPosition - margin;
    releaseStart = endLimit - releaseLength;
}

void LayerVoice::rerate() noexcept
{
    previousRate = rate;
    smoothing.setRateMultiplier ((float) rate);

    // After a forced fade the pad envelope is no longer stepped and its last value is held, so a
    // new rate would change nothing there.
    if (padEnvelopeOn && ! released)
    {
        padEnvelope.setRateMultiplier ((float) rate);
        padEnvelope.recalculateRates();
    }
}

//==============================================================================
void LayerVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
    {
        playPosition.store (-1, std::memory_order_relaxed);
        clearCurrentNote();
        smoothing.stopHard();
        padEnvelope.stopHard();
        pitchEnvelope.reset();
        previousRate = 1.0;
        forcedRelease = false;
        return;
    }

    auto fadeOut = [this]
    {
        smoothing.forceRelease();
        // Freezes the pad envelope's value, so the smoothing fade starts from the level now heard
        // instead of jumping.
        released = true;
        padEnvelope.enterRelease();
    };

    // A forced release comes before the activity and pad envelope checks, so it fades even when
    // the pad has a longer release. The flag serves one stop only.
    if (forcedRelease)
    {
        forcedRelease = false;
        fadeOut();
        return;
    }

    if (! isVoiceActive() && mode == live)
        return;

    auto* sound = currentLayerSound();

    if (sound != nullptr && padEnvelopeOn && ! released
        && isOn (sound->pad.ampEnvIsOn) && sound->noteOffEnabled.load())
    {
        // A second note-off during the release is ignored, so it cannot restart or lengthen it.
        // The voice stays active meanwhile: renderLayerSamples ends it on the smoothing or the end
        // position, not on the pad envelope's value.
        if (! padEnvelope.isReleasing())
        {
            padEnvelope.setParameters (padAttack, padHold, padDecay,
                                       LayerPadAmpEnvelope::releaseExtension + valueOr (sound->pad.ampRelease, 0.0f));
            padEnvelope.recalculateRates();
            padEnvelope.enterRelease();
        }

        return;
    }

    fadeOut();
}

//==============================================================================
void LayerVoice::renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    // Only live voices are marked active by the synthesiser, so this test must not stop an offline
    // render.
    if (mode == live && ! isVoiceActive())
        return;

    renderLayerBlock (out, startSample, numSamples);
}

// Returns true once the note is over. An offline voice then lets go of its sound, while a live
// voice has already been freed through stopNote.
bool LayerVoice::renderLayerBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    peaks[0] = peaks[1] = 0.0f;
    auto* sound = currentLayerSound();

    if (sound == nullptr || muted || blockSize <= 0)
    {
        if (mode == live && isVoiceActive())
            stopNote (0.0f, false);

        offlineSound = nullptr;
        return true;
    }

    bool finished = false;

    // Volume, pan and phase act per block.
    // The power is taken again only when the volume changed (a NaN never compares equal).
    const float volume = valueOr (sound->layer.volume, 0.0f);
    if (! (volume == lastVolume))
    {
        lastVolume = volume;
        // Converts decibels to a factor: -6 gives about 0.5. At -100 or below the factor is
        // exactly 0, so the bottom of the range is true silence.
        lastVolumeGain = volume > -100.0f ? std::pow (10.0f, volume * 0.05f) : 0.0f;
    }
    float gain = lastVolumeGain;
    float pan = valueOr (sound->layer.pan, 0.0f);

    if (! audition)
        pan = juce::jlimit (-1.0f, 1.0f, pan + panOffset);

    // The pan law's square roots are taken again only when the pan moved (as the volume's power).
    if (! (pan == lastPan))
    {
        lastPan = pan;
        computePanGains (pan, lastPanLeft, lastPanRight);
    }

    const float panLeft = lastPanLeft, panRight = lastPanRight;

    if (isOn (sound->layer.isPhaseInvert))
        gain = -gain;

    const float leftGain = panLeft * gain, rightGain = panRight * gain;

    // Without cut filters the block gains are linear and constant, so the voice adds straight
    // into the output and measures its peaks on the way.
    if (! updateLayerCutFilters (*sound).any() && out.getNumChannels() >= 2)
    {
        target[0] = out.getWritePointer (0, startSample);
        target[1] = out.getWritePointer (1, startSample);
        // The block gains are part of the per-sample gain here, so the peaks gathered in runPeaks
        // already include volume and pan.
        targetGain[0] = leftGain;
        targetGain[1] = rightGain;
        runPeaks[0] = runPeaks[1] = 0.0f;
        finished = renderLayerSamples (*sound, numSamples);

        if (mode == live)
        {
            peaks[0] = runPeaks[0];
            peaks[1] = runPeaks[1];
        }

        if (finished && mode != live)
            offlineSound = nullptr;

        return finished;
    }

    auto& work = scratch();
    const int capacity = work.getNumChannels() >= 2 ? juce::jmin (blockSize, work.getNumSamples()) : 0;

    // Without a usable scratch buffer the note is ended; otherwise it would stay active without
    // moving on.
    if (capacity <= 0)
    {
        if (mode == live && isVoiceActive())
            stopNote (0.0f, false);

        offlineSound = nullptr;
        return true;
    }

    // Blocks longer than the scratch buffer are split: 700 samples with a capacity of 512 run as
    // 512 and 188. Each chunk is cleared first because the renderer adds to its target.
    while (numSamples > 0 && ! finished)
    {
        const int chunk = juce::jmin (numSamples, capacity);
        work.clear (0, chunk);
        target[0] = work.getWritePointer (0);
        target[1] = work.getWritePointer (1);
        // Volume and pan wait until after the filters on this path, so the samples are written at
        // unit gain and the peaks are scaled by the size of each gain, whose sign may be flipped
        // by the phase switch.
        targetGain[0] = targetGain[1] = 1.0f;

        finished = renderLayerSamples (*sound, chunk);
        applyLayerCutFilters (*sound, chunk);

        if (mode == live)
        {
            peaks[0] = juce::jmax (peaks[0], BlockOps::peak (work, 0, 0, chunk) * std::abs (leftGain));
            peaks[1] = juce::jmax (peaks[1], BlockOps::peak (work, 1, 0, chunk) * std::abs (rightGain));
        }

        if (out.getNumChannels() > 0)
            out.addFrom (0, startSample, work, 0, 0, chunk, leftGain);

        if (out.getNumChannels() > 1)
            out.addFrom (1, startSample, work, 1, 0, chunk, rightGain);

        startSample += chunk;
        numSamples -= chunk;
    }

    if (finished && mode != live)
        offlineSound = nullptr;

    return finished;
}

// Adds samples to both targets and returns true when the note has ended. It alternates between
// steady runs and short general stretches, and both leave position, envelopes and peaks in the
// same state for the next.
forcedinline bool LayerVoice::renderLayerSamples (LayerSound& sound, int numSamples)
{
    float* work0 = target[0];
    float* work1 = target[1];
    int s = 0;

    // Pre-delay: silence, while the pad envelope already runs.
    for (; preDelay > 0 && s < numSamples; ++s)
    {
        --preDelay;

        if (padEnvelopeOn && ! released)
            padEnvelopeValue = padEnvelope.getNextSample();
    }

    if (s >= numSamples)
        return false;

    bool finished = false;
    const auto* buffer = sound.getActiveBuffer();

    // Every read below is checked against the real length of the buffer it reads from: the
    // active buffer can change between blocks, and a marker may lie beyond the audio.
    const int available = buffer != nullptr ? buffer->getNumSamples() : 0;

    if (available < 2 || buffer->getNumChannels() < 1)
    {
        stopNote (0.0f, false);
        return true;
    }

    const float* left = buffer->getReadPointer (0);
    // A stereo sound whose channels are equal is read once: every channels mode gives the
    // same samples from the left channel alone (the mono sum of two equal values is the value).
    const float* right = sound.rightChannelToRead (*buffer);
    const int channelsMode = right != nullptr ? sound.channelsMode.load (std::memory_order_relaxed) : 0;
    // Kept for prefetchBlock, which uses these pointers before the next block is rendered.
    readChannels[0] = left;
    readChannels[1] = right;
    readAvailable = available;

    while (s < numSamples && ! finished)
    {
        // Most of a note is steady: constant rate, both amplitude envelopes holding and the
        // layer envelope on a flat stretch. Such a run needs nothing but the interpolation.
        const int steady = steadyRunLength (numSamples - s, available);

        if (steady > 0)
        {
            s = renderSteadyRun (work0, work1, s, steady, left, right, channelsMode, available);
            continue;
        }

        // After at most 32 samples the loop asks again for a steady run, so a note returns to the
        // fast path soon after an attack or a slope ends.
        const int generalEnd = juce::jmin (numSamples, s + 32);

        for (; s < generalEnd; ++s)
        {
            const int i = (int) position;

            // Interpolation reads sample i and the one after it, so the last sample can only serve
            // as the second of a pair.
            if (i < 0 || i + 1 >= available)
            {
                finished = true;
                break;
            }

            // At position 10.25 the result is 0.75 of sample 10 plus 0.25 of sample 11.
            const float f = (float) (position - (double) i);
            float l = left[i] * (1.0f - f) + left[i + 1] * f;
            float r = l;

            if (right != nullptr)
            {
                r = right[i] * (1.0f - f) + right[i + 1] * f;

                // Mode 1 plays the mean of both channels on both sides, 2 the left channel on
                // both, 3 the right on both; other values keep stereo.
                switch (channelsMode)
                {
                    case 1:  l = r = (l + r) * 0.5f; break;
                    case 2:  r = l; break;
                    case 3:  l = r; break;
                    default: break;
                }
            }

            if (pitchEnvelopeOn)
            {
                const float offset = pitchEnvelope.step();
                rate = std::exp2 ((double) (offset + pitch) / 12.0) * baseRatio;
                // The end margin depends on the rate, which the pitch envelope moves at every
                // sample.
                updateEndLimits();
            }

            if (rate != previousRate && ! juce::approximatelyEqual (rate, previousRate))
                rerate();

            // The humanize offset is taken out again, so the layer envelope starts from the
            // marker's time even when reading starts a little later or earlier.
            const float level = envelopeCursor.valueAt (juce::jmax (positionSeconds - startOffset, 0.0));
            float gain = level * smoothing.step();

            if (padEnvelopeOn)
            {
                if (! released)
                    padEnvelopeValue = padEnvelope.getNextSample();

                gain *= padEnvelopeValue;
            }

            const float gainLeft = audition ? auditionLevel : gains[0];
            const float gainRight = audition ? auditionLevel : gains[1];
            const float out0 = l * gainLeft * gain * targetGain[0];
            const float out1 = r * gainRight * gain * targetGain[1];
            work0[s] += out0;
            work1[s] += out1;
            runPeaks[0] = juce::jmax (runPeaks[0], std::abs (out0));
            runPeaks[1] = juce::jmax (runPeaks[1], std::abs (out1));

            position += rate;
            positionSeconds = position * inverseSourceRate;

            if (smoothing.isDone() || position > endLimit)
            {
                finished = true;
                ++s;
                break;
            }

            // With no release length the sample plays at full level up to the end limit.
            if (releaseLength > 0.0 && position > releaseStart)
                smoothing.enterRelease();
        }
    }

    if (finished)
    {
        stopNote (0.0f, false);
        return true;
    }

    playPosition.store ((int) position, std::memory_order_relaxed);
    return false;
}

// Returns how many samples the fast path may render from here, or 0 for the general loop. It also
// fills steadyRamp with either steadyLevel or ramp, which renderSteadyRun reads, so the two calls
// belong together.
forcedinline int LayerVoice::steadyRunLength (int maxSteps, int available) noexcept
{
    constexpr int minimumRun = 8;

    if (pitchEnvelopeOn || rate != previousRate || rate <= 0.0 || maxSteps < minimumRun)
        return 0;

    int steps = smoothing.stepsLeftInHold (maxSteps);

    if (padEnvelopeOn && ! released && steps > 0)
        steps = padEnvelope.stepsLeftInHold (steps);

    // Reads stay inside the buffer, and the position stays below the end margin and the
    // start of the end fade, with a step to spare for rounding.
    double limit = juce::jmin (endLimit, (double) available - 2.0);

    if (releaseLength > 0.0)
        limit = juce::jmin (limit, releaseStart);

    // With a limit of 1000, a position of 900 and a rate of 2 there are 50 steps, less the spare
    // one, so 49. Once the end fade has begun this turns negative and the general loop takes over.
    const double room = (limit - position) / rate - 1.0;

    if (room < (double) minimumRun || position < 0.0)
        return 0;

    steps = juce::jmin (steps, (int) room);

    if (steps < minimumRun)
        return 0;

    int envelopeSteps = 0;
    const double t = positionSeconds - startOffset, dt = rate * inverseSourceRate;
    steadyRamp = false;

    if (! envelopeCursor.constantRun (t, dt, steps, steadyLevel, envelopeSteps))
    {
        // A sloping stretch of the layer envelope: its level follows a recurrence.
        if (! envelopeCursor.rampRun (t, dt, steps, ramp, envelopeSteps))
            return 0;

        steadyRamp = true;
    }

    return envelopeSteps >= minimumRun ? envelopeSteps : 0;
}

forcedinline int LayerVoice::renderSteadyRun (float* work0, float* work1, int start, int steps,
                                 const float* left, const float* right, int channelsMode, int available) noexcept
{
    const float padValue = padEnvelopeOn ? (released ? padEnvelopeValue : 1.0f) : 1.0f;
    // On a slope the kernel takes the level from the ramp, so the constant gain must leave it out.
    const float level = steadyRamp ? 1.0f : steadyLevel;
    const float gain = padEnvelopeOn ? level * 1.0f * padValue : level * 1.0f;
    auto* levelRamp = steadyRamp ? &ramp : nullptr;
    const float gainLeft = (audition ? auditionLevel : gains[0]) * gain * targetGain[0];
    const float gainRight = (audition ? auditionLevel : gains[1]) * gain * targetGain[1];
    const int routing = right == nullptr ? VoiceInterpolator::monoSource
                                          : (channelsMode >= 1 && channelsMode <= 3 ? channelsMode : 0);

    position = VoiceInterpolator::run (kernel, routing, work0 + start, work1 + start, steps,
                                       left, right, position, rate, gainLeft, gainRight, runPeaks, levelRamp, available);

    positionSeconds = position * inverseSourceRate;
    // The kernel does not touch the envelopes, so they are moved on by the same number of steps to
    // stay level with the position.
    smoothing.skipHoldSteps (steps);

    if (padEnvelopeOn && ! released)
    {
        padEnvelope.skipHoldSteps (steps);
        // The hold level is recorded because a fade starting right after this run freezes whatever
        // value stands here.
        padEnvelopeValue = 1.0f;
    }

    return start + steps;
}

// Only a hint that changes no state, using the pointers and rate of the last setup or block. At
// position 1000, rate 1 and 512 samples, it covers samples 1000 to 1514 if the buffer is that
// long: 2056 bytes, or nine loop passes per channel.
void LayerVoice::prefetchBlock (int numSamples) const noexcept
{
   #if defined (__SSE2__) || defined (_M_X64)
    if ((mode == live && ! isVoiceActive()) || muted || preDelay > 0 || position < 0.0)
        return;

    const int available = readAvailable;

    if (available < 2 || readChannels[0] == nullptr)
        return;

    const auto from = (std::int64_t) position;
    const auto to = std::min ((std::int64_t) (position + std::abs (rate) * numSamples) + 2, (std::int64_t) available - 1);

    if (to < from)
        return;

    // One request per cache line, four lines to a loop pass: the last pass may ask for up to
    // three lines beyond the block, which the note reads next (a prefetch never faults). Written
    // out here rather than in a helper: GCC counts a prefetch as no effect and drops calls to a
    // function that only prefetches.
    constexpr std::int64_t lineBytes = 64;
    const auto bytes = (to - from) * (std::int64_t) sizeof (float);

    for (const float* channel : readChannels)
    {
        if (channel == nullptr)
            continue;

        const char* first = reinterpret_cast<const char*> (channel + from);

        for (std::int64_t offset = 0; offset <= bytes; offset += 4 * lineBytes)
        {
            _mm_prefetch (first + offset, _MM_HINT_T0);
            _mm_prefetch (first + offset + lineBytes, _MM_HINT_T0);
            _mm_prefetch (first + offset + 2 * lineBytes, _MM_HINT_T0);
            _mm_prefetch (first + offset + 3 * lineBytes, _MM_HINT_T0);
        }
    }
   #else
    juce::ignoreUnused (numSamples);
   #endif
}

forcedinline LayerVoice::ActiveCutFilters LayerVoice::updateLayerCutFilters (LayerSound& sound)
{
    const float lowPass = valueOr (sound.layer.lowPass, 20000.0f);
    const float highPass = valueOr (sound.layer.highPass, 20.0f);
    const auto outputRate = [this] { return getSampleRate() > 0.0 ? getSampleRate() : 44100.0; };

    // An unchanged cutoff compares equal first: the tolerant comparison is the rare case.
    if (lowPass != lastLowPass && ! juce::approximatelyEqual (lowPass, lastLowPass))
    {
        // Stores the parameter as given, not the limited cutoff, so prepare can apply the limit
        // afresh for another output rate.
        lastLowPass = lowPass;
        lowPassFilter.setCutoffFrequency (limitCutoff (lowPass, outputRate()));
    }

    if (highPass != lastHighPass && ! juce::approximatelyEqual (highPass, lastHighPass))
    {
        lastHighPass = highPass;
        highPassFilter.setCutoffFrequency (limitCutoff (highPass, outputRate()));
    }

    // The ends of the ranges count as off: the fallbacks of 20000 and 20 Hz leave both filters out
    // and allow the direct path.
    return { lowPass < 19999.0f, highPass > 21.0f };
}

// Filters the scratch buffer in place, and only the part just rendered, so older samples behind
// the chunk do not enter the filter state. The parameters are read again for each chunk.
void LayerVoice::applyLayerCutFilters (LayerSound& sound, int numSamples)
{
    const auto active = updateLayerCutFilters (sound);

    if (! active.any())
        return;

    juce::dsp::AudioBlock<float> block (scratch());
    auto part = block.getSubBlock (0, (size_t) numSamples);
    juce::dsp::ProcessContextReplacing<float> context (part);

    if (active.lowPass)
        lowPassFilter.process (context);

    if (active.highPass)
        highPassFilter.process (context);
}

//==============================================================================
int LayerVoice::startDirect (int newMode, LayerSound& sound, double sampleRate, int newBlockSize)
{
    if (! isOn (sound.layer.solo) && (isOn (sound.layer.mute) || sound.anyLayerSoloed.load()))
        return 0;

    mode = newMode;
    offlineSound = &sound;
    muted = false;
    // Must come before prepare, which takes the filters' rate from the voice.
    setCurrentPlaybackSampleRate (sampleRate);
    prepare (newBlockSize);

    const auto [startMarker, endMarker] = sound.getMarkersSeconds();
    double duration = endMarker - startMarker;
    const double semitones = (double) valueOr (sound.layer.pitch, 0.0f) + (double) valueOr (sound.pad.pitch, 0.0f);

    // Higher pitch reads faster and so ends sooner: 2 s at 12 semitones up last 1 s.
    if (semitones != 0.0)
        duration /= std::exp2 (semitones / 12.0);

    // The pitch envelope's effect on the length is not worked out; doubling leaves room for notes
    // that it slows down.
    if (isOn (sound.layer.pitchEnvIsOn))
        duration *= 2.0;

    // An offset of 0.5 s plus 1 s of audio at 48000 Hz gives 72000 samples; a negative total
    // becomes 0.
    return juce::jmax (0, (int) ((valueOr (sound.layer.sampleOffset, 0.0f) + duration) * sampleRate));
}
