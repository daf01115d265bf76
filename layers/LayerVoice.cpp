#include "LayerVoice.h"

#include "../core/PadStepValues.h"
#include "../core/VelocityLookupTable.h"

#include <cmath>
#include <cstdint>

#if defined (__SSE2__) || defined (_M_X64)
 #include <immintrin.h>
#endif

namespace
{
    float valueOr (const LiveParameterValue& parameter, float fallback) noexcept
    {
        return parameter != nullptr ? parameter.load() : fallback;
    }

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
        return juce::jlimit (10.0f, (float) (sampleRate * 0.49), cutoff);
    }
}

LayerVoice::LayerVoice()
{
    lowPassFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    highPassFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowPassFilter.setResonance (0.70710677f);
    highPassFilter.setResonance (0.70710677f);
}

LayerVoice::~LayerVoice() = default;

bool LayerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<LayerSound*> (sound) != nullptr;
}

void LayerVoice::prepare (int newBlockSize)
{
    blockSize = juce::jmax (1, newBlockSize);

    if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != blockSize)
        scratch.setSize (2, blockSize);

    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const juce::dsp::ProcessSpec spec { outputRate, (juce::uint32) blockSize, 2 };
    lowPassFilter.prepare (spec);
    highPassFilter.prepare (spec);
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

    if (! isOn (layerSound->layer.solo)
        && (isOn (layerSound->layer.mute) || layerSound->anyLayerSoloed.load()))
    {
        muted = true;
        clearCurrentNote();
        return;
    }

    if (! setupLayerNote (*layerSound, velocity))
        clearCurrentNote();
}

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

    const auto& padParams = sound.pad;
    const auto& layerParams = sound.layer;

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
    rate = std::exp2 ((double) pitch / 12.0) * baseRatio;

    if (! audition)
    {
        const float velToAmp = valueOr (padParams.velToAmp, 0.0f);
        float gain = 1.0f - velToAmp + a * velToAmp;

        if (humanize)
            gain += valueOr (padParams.humanizeVelocity, 0.0f) * random.velocity;

        gains[0] = gains[1] = juce::jlimit (0.0f, 1.0f, gain);
    }

    lowPassFilter.reset();
    highPassFilter.reset();

    const auto [startMarker, endMarker] = sound.getMarkersSeconds();
    endPosition = juce::jmin ((double) record->lengthInSamples, endMarker * sourceRate);
    startOffset = (audition || ! humanize) ? 0.0 : (double) (valueOr (padParams.humanizeStart, 0.0f) * random.start);
    positionSeconds = startMarker + startOffset;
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

    envelopeCursor.restart();

    inverseSourceRate = 1.0 / sourceRate;

    padEnvelopeOn = mode != offlineLayer && isOn (padParams.ampEnvIsOn);
    released = false;
    forcedRelease = false;

    if (padEnvelopeOn)
        setupPadEnvelope (sound);

    const float humanizeDelay = (humanize && ! audition) ? valueOr (padParams.humanizeTime, 0.0f) * random.time : 0.0f;
    preDelay = juce::jmax (0, (int) (outputRate * (humanizeDelay + valueOr (layerParams.sampleOffset, 0.0f))));

    panOffset = audition ? 0.0f
                         : (float) stepPan * 0.01f + (humanize ? valueOr (padParams.humanizePan, 0.0f) * random.pan : 0.0f);
    return true;
}

void LayerVoice::setupAmpEnvelope (LayerSound& sound)
{
    const float attack = (float) sound.startSmoothing.load();
    const float releaseTime = (float) sound.endSmoothing.load();
    const double hold = (endPosition - position) - (attack + releaseTime) * sourceRate - sourceRate * startOffset;
    releaseLength = releaseTime * sourceRate;

    smoothing.setSampleRate ((float) sourceRate);
    smoothing.setParameters (attack, (float) hold, releaseTime);
    previousRate = rate;
    smoothing.setRateMultiplier ((float) rate);
    smoothing.start();
    updateEndLimits();
}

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
        released = true;
        padEnvelope.enterRelease();
    };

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
    if (mode == live && ! isVoiceActive())
        return;

    renderLayerBlock (out, startSample, numSamples);
}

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
        lastVolumeGain = volume > -100.0f ? std::pow (10.0f, volume * 0.05f) : 0.0f;
    }
    float gain = lastVolumeGain;
    float pan = valueOr (sound->layer.pan, 0.0f);

    if (! audition)
        pan = juce::jlimit (-1.0f, 1.0f, pan + panOffset);

    float panLeft, panRight;
    computePanGains (pan, panLeft, panRight);

    if (isOn (sound->layer.isPhaseInvert))
        gain = -gain;

    const float leftGain = panLeft * gain, rightGain = panRight * gain;

    // Without cut filters the block gains are linear and constant, so the voice adds straight
    // into the output and measures its peaks on the way.
    if (! updateLayerCutFilters (*sound).any() && out.getNumChannels() >= 2)
    {
        target[0] = out.getWritePointer (0, startSample);
        target[1] = out.getWritePointer (1, startSample);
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

    while (numSamples > 0 && ! finished)
    {
        const int chunk = juce::jmin (numSamples, blockSize);
        scratch.clear (0, chunk);
        target[0] = scratch.getWritePointer (0);
        target[1] = scratch.getWritePointer (1);
        targetGain[0] = targetGain[1] = 1.0f;

        finished = renderLayerSamples (*sound, chunk);
        applyLayerCutFilters (*sound, chunk);

        if (mode == live)
        {
            peaks[0] = juce::jmax (peaks[0], scratch.getMagnitude (0, 0, chunk) * std::abs (leftGain));
            peaks[1] = juce::jmax (peaks[1], scratch.getMagnitude (1, 0, chunk) * std::abs (rightGain));
        }

        if (out.getNumChannels() > 0)
            out.addFrom (0, startSample, scratch, 0, 0, chunk, leftGain);

        if (out.getNumChannels() > 1)
            out.addFrom (1, startSample, scratch, 1, 0, chunk, rightGain);

        startSample += chunk;
        numSamples -= chunk;
    }

    if (finished && mode != live)
        offlineSound = nullptr;

    return finished;
}

bool LayerVoice::renderLayerSamples (LayerSound& sound, int numSamples)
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
    const float* right = buffer->getNumChannels() > 1 ? buffer->getReadPointer (1) : nullptr;
    const int channelsMode = right != nullptr ? sound.channelsMode.load (std::memory_order_relaxed) : 0;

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

        const int generalEnd = juce::jmin (numSamples, s + 32);

        for (; s < generalEnd; ++s)
        {
            const int i = (int) position;

            if (i < 0 || i + 1 >= available)
            {
                finished = true;
                break;
            }

            const float f = (float) (position - (double) i);
            float l = left[i] * (1.0f - f) + left[i + 1] * f;
            float r = l;

            if (right != nullptr)
            {
                r = right[i] * (1.0f - f) + right[i + 1] * f;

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
                updateEndLimits();
            }

            if (rate != previousRate && ! juce::approximatelyEqual (rate, previousRate))
                rerate();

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

int LayerVoice::steadyRunLength (int maxSteps, int available) noexcept
{
    constexpr int minimumRun = 8;

    if (pitchEnvelopeOn || rate != previousRate || rate <= 0.0 || maxSteps < minimumRun)
        return 0;

    int steps = juce::jmin (maxSteps, smoothing.stepsLeftInHold());

    if (padEnvelopeOn && ! released)
        steps = juce::jmin (steps, padEnvelope.stepsLeftInHold());

    // Reads stay inside the buffer, and the position stays below the end margin and the
    // start of the end fade, with a step to spare for rounding.
    double limit = juce::jmin (endLimit, (double) available - 2.0);

    if (releaseLength > 0.0)
        limit = juce::jmin (limit, releaseStart);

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

namespace
{
    // The interpolation loop of a steady run, one variant per channel routing. The position
    // runs in 32.32 fixed point here: integer additions do not wait for each other the way a
    // chain of double additions does, and 2^-32 of a sample per step is far below hearing.
    // The run goes in chunks: the interpolation writes a small local buffer, which is then
    // added to the output and measured for its peak in plain vector loops, so no sample waits
    // for the previous one's peak and the output adds need no per-sample bookkeeping.
    constexpr int chunkSize = 64;

    // Adds a chunk to the output and raises the peaks to its largest magnitudes (exactly the
    // max of std::abs over the chunk). The chunk buffers are 16-byte aligned.
    void addChunk (float* work0, float* work1, const float* out0, const float* out1, int n, float* peaks) noexcept
    {
        int k = 0;
        float peak0 = peaks[0], peak1 = peaks[1];

       #if defined (__SSE2__) || defined (_M_X64)
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        __m128 max0 = _mm_setzero_ps(), max1 = _mm_setzero_ps();

        for (; k + 4 <= n; k += 4)
        {
            const __m128 a = _mm_load_ps (out0 + k), b = _mm_load_ps (out1 + k);
            _mm_storeu_ps (work0 + k, _mm_add_ps (_mm_loadu_ps (work0 + k), a));
            _mm_storeu_ps (work1 + k, _mm_add_ps (_mm_loadu_ps (work1 + k), b));
            max0 = _mm_max_ps (max0, _mm_and_ps (a, magnitude));
            max1 = _mm_max_ps (max1, _mm_and_ps (b, magnitude));
        }

        alignas (16) float lanes0[4], lanes1[4];
        _mm_store_ps (lanes0, max0);
        _mm_store_ps (lanes1, max1);

        for (int lane = 0; lane < 4; ++lane)
        {
            peak0 = std::max (peak0, lanes0[lane]);
            peak1 = std::max (peak1, lanes1[lane]);
        }
       #endif

        for (; k < n; ++k)
        {
            work0[k] += out0[k];
            work1[k] += out1[k];
            peak0 = std::max (peak0, std::abs (out0[k]));
            peak1 = std::max (peak1, std::abs (out1[k]));
        }

        peaks[0] = peak0;
        peaks[1] = peak1;
    }

    // Asks for the audio the next chunk reads while this one is computed: many voices read
    // many places of many sounds at once, more streams than the processor follows by itself.
    void prefetchAhead (const float* left, const float* right, std::uint64_t fixed, std::uint64_t step, int available) noexcept
    {
       #if defined (__SSE2__) || defined (_M_X64)
        constexpr std::int64_t lineFloats = 16;
        const auto from = (std::int64_t) ((fixed + step * (std::uint64_t) chunkSize) >> 32);
        const auto to = std::min ((std::int64_t) ((fixed + step * (std::uint64_t) (2 * chunkSize)) >> 32) + 1,
                                  (std::int64_t) available - 1);

        for (std::int64_t i = from; i <= to; i += lineFloats)
        {
            _mm_prefetch (reinterpret_cast<const char*> (left + i), _MM_HINT_T0);

            if (right != nullptr)
                _mm_prefetch (reinterpret_cast<const char*> (right + i), _MM_HINT_T0);
        }
       #else
        juce::ignoreUnused (left, right, fixed, step, available);
       #endif
    }

    template <int routing, bool ramped>
    void interpolateChunk (float* out0, float* out1, int n, const float* left, const float* right,
                           std::uint64_t& fixed, std::uint64_t step, float left0Gain, float right1Gain,
                           LayerEnvelopeCursor::Ramp* ramp) noexcept
    {
        constexpr float fractionScale = 1.0f / 4294967296.0f;
        std::uint64_t p = fixed;

        for (int k = 0; k < n; ++k)
        {
            const int i = (int) (p >> 32);
            const float f = (float) (std::uint32_t) p * fractionScale;
            float l = left[i] * (1.0f - f) + left[i + 1] * f;
            float r = l;

            if constexpr (routing != 4)
            {
                r = right[i] * (1.0f - f) + right[i + 1] * f;

                if constexpr (routing == 1)  l = r = (l + r) * 0.5f;
                if constexpr (routing == 2)  r = l;
                if constexpr (routing == 3)  l = r;
            }

            if constexpr (ramped)
            {
                const float level = ramp->next();
                out0[k] = l * left0Gain * level;
                out1[k] = r * right1Gain * level;
            }
            else
            {
                out0[k] = l * left0Gain;
                out1[k] = r * right1Gain;
            }

            p += step;
        }

        fixed = p;
    }

   #if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
    #define RIMBALTO_VOICE_AVX2 1

    // The same interpolation eight samples at a time with AVX2, for the runs at a constant
    // level, adding straight into the output and raising the peaks as addChunk does. Every lane
    // does exactly the scalar loop's arithmetic in the same order, so both give the same
    // samples. n is a multiple of 8; the audio of the next chunk is asked for every chunk.
    template <int routing>
    __attribute__ ((target ("avx2")))
    void interpolateAddAvx2 (float* work0, float* work1, int n, const float* left, const float* right,
                             std::uint64_t& fixed, std::uint64_t step, float left0Gain, float right1Gain,
                             float* peaks, int available) noexcept
    {
        const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        __m256 max0 = _mm256_setzero_ps(), max1 = _mm256_setzero_ps();

        const __m256i laneSteps = _mm256_set_epi64x ((long long) (3 * step), (long long) (2 * step), (long long) step, 0);
        const __m256i fourSteps = _mm256_set1_epi64x ((long long) (4 * step));
        const __m256i eightSteps = _mm256_set1_epi64x ((long long) (8 * step));
        __m256i p0 = _mm256_add_epi64 (_mm256_set1_epi64x ((long long) fixed), laneSteps);
        __m256i p1 = _mm256_add_epi64 (p0, fourSteps);

        // 32-bit halves of four 64-bit lanes: the high (whole) halves below, the low above.
        const __m256i split = _mm256_set_epi32 (6, 4, 2, 0, 7, 5, 3, 1);
        const __m256i low16 = _mm256_set1_epi32 (0xffff);
        const __m256 twoTo16 = _mm256_set1_ps (65536.0f);
        const __m256 fractionScale = _mm256_set1_ps (1.0f / 4294967296.0f);
        const __m256 one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
        const __m256 gain0 = _mm256_set1_ps (left0Gain), gain1 = _mm256_set1_ps (right1Gain);

        for (int k = 0; k < n; k += 8)
        {
            if ((k & (chunkSize - 1)) == 0)
                prefetchAhead (left, right, fixed + step * (std::uint64_t) k, step, available);

            const __m256i a = _mm256_permutevar8x32_epi32 (p0, split);
            const __m256i b = _mm256_permutevar8x32_epi32 (p1, split);
            const __m256i index = _mm256_permute2x128_si256 (a, b, 0x20);
            const __m256i fraction = _mm256_permute2x128_si256 (a, b, 0x31);

            // The unsigned 32-bit fraction to float, rounded once as a scalar conversion is:
            // both 16-bit halves convert exactly and only the final addition rounds.
            const __m256 upper = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_srli_epi32 (fraction, 16)), twoTo16);
            const __m256 lower = _mm256_cvtepi32_ps (_mm256_and_si256 (fraction, low16));
            const __m256 f = _mm256_mul_ps (_mm256_add_ps (upper, lower), fractionScale);
            const __m256 g = _mm256_sub_ps (one, f);

            // At rates up to about 1 the eight lanes read at most nine neighbouring samples:
            // two overlapping loads and a permutation fetch them faster than gathers.
            const std::uint64_t first = fixed + step * (std::uint64_t) k;
            const auto base = (std::int64_t) (first >> 32);
            const bool windowed = (std::int64_t) ((first + 7 * step) >> 32) - base <= 7 && base + 9 <= (std::int64_t) available;
            __m256 l, r, l0, l1, r0, r1;

            if (windowed)
            {
                const __m256i offset = _mm256_sub_epi32 (index, _mm256_set1_epi32 ((int) base));
                l0 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (left + base), offset);
                l1 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (left + base + 1), offset);

                if constexpr (routing != 4)
                {
                    r0 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (right + base), offset);
                    r1 = _mm256_permutevar8x32_ps (_mm256_loadu_ps (right + base + 1), offset);
                }
            }
            else
            {
                l0 = _mm256_i32gather_ps (left, index, 4);
                l1 = _mm256_i32gather_ps (left + 1, index, 4);

                if constexpr (routing != 4)
                {
                    r0 = _mm256_i32gather_ps (right, index, 4);
                    r1 = _mm256_i32gather_ps (right + 1, index, 4);
                }
            }

            l = _mm256_add_ps (_mm256_mul_ps (l0, g), _mm256_mul_ps (l1, f));
            r = l;

            if constexpr (routing != 4)
            {
                r = _mm256_add_ps (_mm256_mul_ps (r0, g), _mm256_mul_ps (r1, f));

                if constexpr (routing == 1)  l = r = _mm256_mul_ps (_mm256_add_ps (l, r), half);
                if constexpr (routing == 2)  r = l;
                if constexpr (routing == 3)  l = r;
            }

            const __m256 out0 = _mm256_mul_ps (l, gain0), out1 = _mm256_mul_ps (r, gain1);
            _mm256_storeu_ps (work0 + k, _mm256_add_ps (_mm256_loadu_ps (work0 + k), out0));
            _mm256_storeu_ps (work1 + k, _mm256_add_ps (_mm256_loadu_ps (work1 + k), out1));
            max0 = _mm256_max_ps (max0, _mm256_and_ps (out0, magnitude));
            max1 = _mm256_max_ps (max1, _mm256_and_ps (out1, magnitude));
            p0 = _mm256_add_epi64 (p0, eightSteps);
            p1 = _mm256_add_epi64 (p1, eightSteps);
        }

        alignas (32) float lanes0[8], lanes1[8];
        _mm256_store_ps (lanes0, max0);
        _mm256_store_ps (lanes1, max1);

        for (int lane = 0; lane < 8; ++lane)
        {
            peaks[0] = std::max (peaks[0], lanes0[lane]);
            peaks[1] = std::max (peaks[1], lanes1[lane]);
        }

        fixed += step * (std::uint64_t) n;
    }

    bool hasAvx2() noexcept
    {
        static const bool supported = __builtin_cpu_supports ("avx2");
        return supported;
    }
   #endif

    template <int routing, bool ramped>
    double interpolateRun (float* work0, float* work1, int start, int steps, const float* left, const float* right,
                           double position, double rate, float left0Gain, float right1Gain, float* peaks,
                           LayerEnvelopeCursor::Ramp* ramp, int available) noexcept
    {
        constexpr double scale = 4294967296.0;
        const double whole = std::floor (position);
        std::uint64_t fixed = ((std::uint64_t) whole << 32) + (std::uint64_t) ((position - whole) * scale);
        const std::uint64_t step = (std::uint64_t) (rate * scale);
        alignas (32) float out0[chunkSize], out1[chunkSize];

       #if RIMBALTO_VOICE_AVX2
        const bool useAvx2 = ! ramped && hasAvx2();
       #endif

        int done = 0;

       #if RIMBALTO_VOICE_AVX2
        if (useAvx2 && steps >= 8)
        {
            done = steps & ~7;
            interpolateAddAvx2<routing> (work0 + start, work1 + start, done, left, right, fixed, step,
                                         left0Gain, right1Gain, peaks, available);
        }
       #endif

        for (; done < steps; done += chunkSize)
        {
            const int n = std::min (chunkSize, steps - done);
            prefetchAhead (left, right, fixed, step, available);
            interpolateChunk<routing, ramped> (out0, out1, n, left, right, fixed, step, left0Gain, right1Gain, ramp);
            addChunk (work0 + start + done, work1 + start + done, out0, out1, n, peaks);
        }

        return (double) (fixed >> 32) + (double) (std::uint32_t) fixed / scale;
    }

    template <int routing>
    double interpolateRun (float* work0, float* work1, int start, int steps, const float* left, const float* right,
                           double position, double rate, float left0Gain, float right1Gain, float* peaks,
                           LayerEnvelopeCursor::Ramp* ramp, int available) noexcept
    {
        if (ramp != nullptr)
            return interpolateRun<routing, true> (work0, work1, start, steps, left, right, position, rate,
                                                  left0Gain, right1Gain, peaks, ramp, available);

        return interpolateRun<routing, false> (work0, work1, start, steps, left, right, position, rate,
                                               left0Gain, right1Gain, peaks, nullptr, available);
    }
}

int LayerVoice::renderSteadyRun (float* work0, float* work1, int start, int steps,
                                 const float* left, const float* right, int channelsMode, int available) noexcept
{
    const float padValue = padEnvelopeOn ? (released ? padEnvelopeValue : 1.0f) : 1.0f;
    const float level = steadyRamp ? 1.0f : steadyLevel;
    const float gain = padEnvelopeOn ? level * 1.0f * padValue : level * 1.0f;
    auto* levelRamp = steadyRamp ? &ramp : nullptr;
    const float gainLeft = (audition ? auditionLevel : gains[0]) * gain * targetGain[0];
    const float gainRight = (audition ? auditionLevel : gains[1]) * gain * targetGain[1];
    const int routing = right == nullptr ? 4 : (channelsMode >= 1 && channelsMode <= 3 ? channelsMode : 0);

    switch (routing)
    {
        case 1:  position = interpolateRun<1> (work0, work1, start, steps, left, right, position, rate, gainLeft, gainRight, runPeaks, levelRamp, available); break;
        case 2:  position = interpolateRun<2> (work0, work1, start, steps, left, right, position, rate, gainLeft, gainRight, runPeaks, levelRamp, available); break;
        case 3:  position = interpolateRun<3> (work0, work1, start, steps, left, right, position, rate, gainLeft, gainRight, runPeaks, levelRamp, available); break;
        case 4:  position = interpolateRun<4> (work0, work1, start, steps, left, right, position, rate, gainLeft, gainRight, runPeaks, levelRamp, available); break;
        default: position = interpolateRun<0> (work0, work1, start, steps, left, right, position, rate, gainLeft, gainRight, runPeaks, levelRamp, available); break;
    }

    positionSeconds = position * inverseSourceRate;
    smoothing.skipHoldSteps (steps);

    if (padEnvelopeOn && ! released)
    {
        padEnvelope.skipHoldSteps (steps);
        padEnvelopeValue = 1.0f;
    }

    return start + steps;
}

void LayerVoice::prefetchBlock (int numSamples) const noexcept
{
   #if defined (__SSE2__) || defined (_M_X64)
    auto* sound = currentLayerSound();

    if (sound == nullptr || muted || preDelay > 0 || position < 0.0)
        return;

    const auto* buffer = sound->getActiveBuffer();
    const int available = buffer != nullptr ? buffer->getNumSamples() : 0;

    if (available < 2 || buffer->getNumChannels() < 1)
        return;

    const float* left = buffer->getReadPointer (0);
    const float* right = buffer->getNumChannels() > 1 ? buffer->getReadPointer (1) : nullptr;
    const auto from = (std::int64_t) position;
    const auto to = std::min ((std::int64_t) (position + std::abs (rate) * numSamples) + 2, (std::int64_t) available - 1);
    constexpr std::int64_t lineFloats = 16;

    for (std::int64_t i = from; i <= to; i += lineFloats)
    {
        _mm_prefetch (reinterpret_cast<const char*> (left + i), _MM_HINT_T0);

        if (right != nullptr)
            _mm_prefetch (reinterpret_cast<const char*> (right + i), _MM_HINT_T0);
    }
   #else
    juce::ignoreUnused (numSamples);
   #endif
}

LayerVoice::ActiveCutFilters LayerVoice::updateLayerCutFilters (LayerSound& sound)
{
    const double outputRate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const float lowPass = valueOr (sound.layer.lowPass, 20000.0f);
    const float highPass = valueOr (sound.layer.highPass, 20.0f);

    if (! juce::approximatelyEqual (lowPass, lastLowPass))
    {
        lastLowPass = lowPass;
        lowPassFilter.setCutoffFrequency (limitCutoff (lowPass, outputRate));
    }

    if (! juce::approximatelyEqual (highPass, lastHighPass))
    {
        lastHighPass = highPass;
        highPassFilter.setCutoffFrequency (limitCutoff (highPass, outputRate));
    }

    return { lowPass < 19999.0f, highPass > 21.0f };
}

void LayerVoice::applyLayerCutFilters (LayerSound& sound, int numSamples)
{
    const auto active = updateLayerCutFilters (sound);

    if (! active.any())
        return;

    juce::dsp::AudioBlock<float> block (scratch);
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
    setCurrentPlaybackSampleRate (sampleRate);
    prepare (newBlockSize);

    const auto [startMarker, endMarker] = sound.getMarkersSeconds();
    double duration = endMarker - startMarker;
    const double semitones = (double) valueOr (sound.layer.pitch, 0.0f) + (double) valueOr (sound.pad.pitch, 0.0f);

    if (semitones != 0.0)
        duration /= std::exp2 (semitones / 12.0);

    if (isOn (sound.layer.pitchEnvIsOn))
        duration *= 2.0;

    return juce::jmax (0, (int) ((valueOr (sound.layer.sampleOffset, 0.0f) + duration) * sampleRate));
}
