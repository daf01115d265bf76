/*
 * Runs a block in place through distortion, filter, compressor and transient shaper, and turns
 * step values, velocity and the filter envelope into one cutoff. process() wraps the buffer in an
 * AudioBlock that each switched-on section overwrites in turn, so a section hears the result of
 * the one before it. The filter either takes one cutoff per block or, with the envelope on, goes
 * sample by sample with a cutoff computed anew each time. Note and step signals arrive through
 * atomics that are consumed once per block, in silent blocks too. prepare() must come first, since
 * it sizes the kernels.
 */
#include "pads/EffectChain.h"

#include <cmath>
#include <cstring>

namespace
{
    // "FilterMode" rows in each filter's own numbering (LP12, BP12, HP12, LP24, BP24, HP24).
    constexpr int filterModeOfRow[6] = { 0, 3, 1, 4, 2, 5 };

    constexpr float svfBaseQ = 0.70710677f;
    constexpr float svfResonanceRange = 2.9998932f;

    float clampCutoff (float hz) noexcept
    {
        return juce::jlimit (EffectChain::minCutoff, EffectChain::maxCutoff, hz);
    }

    // 999^x / 1000: 0.001 to 0.999 over x = 0.001..1.
    float cutoffFactor (float x) noexcept
    {
        return std::pow (10.0f, x * 2.999565601348877f - 3.0f);
    }
}

EffectChain::EffectChain (Owner ownerKind)
    : owner (ownerKind)
{
    // One cleared sample is all the meter gets to measure; the value it has to show travels
    // separately as the reduction level.
    gainReductionBuffer.setSize (1, 1);
    gainReductionBuffer.clear();
}

void EffectChain::prepare (const juce::dsp::ProcessSpec& spec, int filterMode)
{
    sampleRate = spec.sampleRate;
    numChannels = (size_t) spec.numChannels;

    waveShaper.prepare (spec);
    ringModulator.prepare (spec.sampleRate);

    appliedFilterMode = filterMode;
    setFilterMode (filterMode);

    // Both filters are prepared whichever one is selected, so a later mode change on the audio
    // thread only has to flip useLadder.
    ladderFilter.setEnabled (true);
    ladderFilter.prepare (spec);
    svfFilter.setEnabled (true);
    svfFilter.prepare (spec);

    compressor.prepare (spec);
    transientShaper.prepare (spec);

    gainReductionBuffer.setSize (1, 1);
    gainReductionBuffer.clear();
    gainReductionMeter.resize (1, tavi::LevelMeterSource::rmsWindowFor (spec.sampleRate, (int) spec.maximumBlockSize));
}

void EffectChain::reset() noexcept
{
    ringModulator.prepare (sampleRate);
    ladderFilter.reset();
    svfFilter.reset();
    filterEnvelope.reset();
}

void EffectChain::setFilterMode (int mode) noexcept
{
    if (owner == Owner::bus)
        useLadder = mode > 5;
    else if (mode < 0 || mode > 11)
        return;
    else
        useLadder = mode > 5;

    // The row order interleaves 12 and 24 dB while the filters list all 12 dB modes first: mode 1
    // (LP24) becomes 3, and mode 8, row 2 of the ladder, becomes 1 (BP12). A bus value outside
    // 0..11 matches neither branch, so only useLadder changes.
    if (mode >= 0 && mode <= 5)
        svfFilter.setMode (filterModeOfRow[mode]);
    else if (mode >= 6 && mode <= 11)
        ladderFilter.setMode (filterModeOfRow[mode - 6]);
}

float EffectChain::fastExp (float y) noexcept
{
    // 2^(y / ln 2) with the exponent taken from the integer bits and the mantissa corrected
    // by a fixed-point polynomial of its top 16 bits.
    const auto i = (int32_t) (y * 12102203.0f);
    // The factor is 2^23 / ln 2, so the upper bits of i hold the whole power of two and the low 23
    // bits its fraction, of which m keeps the top 16.
    const auto m = ((uint32_t) i >> 7) & 0xffffu;

    uint32_t t = ((3537u * m) >> 16) + 13668u;
    t = ((t * m) >> 18) + 15817u;
    auto correction = (int32_t) ((t * m) >> 14) - 80470;
    correction = (int32_t) ((uint32_t) correction * m) >> 11;

    // Adding the bit pattern of 1.0f supplies the exponent bias. For y = 0 both i and the
    // correction are 0, so the result is exactly 1. The argument must stay within float's exponent
    // range; the envelope curve passes only -2..2.
    const auto bits = (uint32_t) i + (uint32_t) correction + 0x3f800000u;
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

float EffectChain::modulatedCutoff (float cutoff, float stepOffset, float velocityAmount, float velocity) noexcept
{
    // A positive step value lifts the cutoff by at least one octave (cutoff / p + cutoff):
    // stored patterns were made with this jump, so it stays.
    if (std::abs (stepOffset) > 0.001f)
    {
        // At 1000 Hz an offset of -0.5 gives p = 0.0316 and so 31.6 Hz; +0.5 would give about
        // 32600 Hz and is clamped to 20000.
        const auto p = cutoffFactor (juce::jmax (0.001f, 1.0f - std::abs (stepOffset)));
        cutoff = stepOffset > 0.001f ? cutoff / p + cutoff : cutoff * p;
        cutoff = clampCutoff (cutoff);
    }

    // A positive amount lowers the cutoff for soft notes, a negative one raises it.
    if (std::abs (velocityAmount) > 0.001f)
    {
        // Full velocity cancels the amount and leaves x = 1, p = 0.999. With amount 0.5 and
        // velocity 0, x is 0.5 and 1000 Hz drops to 31.6 Hz. With a negative amount, even full
        // velocity roughly doubles the cutoff, because the original is added on top.
        const auto p = cutoffFactor (juce::jmax (0.001f, 1.0f - std::abs (velocityAmount)
                                                          + velocity * std::abs (velocityAmount)));
        cutoff = velocityAmount > 0.001f ? cutoff * p : cutoff / p + cutoff;
        cutoff = clampCutoff (cutoff);
    }

    // Clamping happens only inside the two branches, so a cutoff with no modulation comes back
    // exactly as it was passed in.
    return cutoff;
}

//==============================================================================
void EffectChain::process (juce::AudioBuffer<float>& buffer, bool silent, bool offline,
                           const EffectChainSettings& settings, PadFilterModulation* modulation) noexcept
{
    // JUCE may skip work on a buffer flagged as cleared, so the flag is dropped before samples are
    // written through raw pointers.
    buffer.setNotClear();

    // Channels beyond the prepared count are left out of the block and pass through unchanged.
    const auto channels = juce::jmin ((size_t) buffer.getNumChannels(), numChannels);
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), channels, (size_t) buffer.getNumSamples());

    if (settings.distortionOn)
        processDistortion (block, silent, settings);

    if (settings.filterOn)
        processFilter (block, silent, settings, modulation);

    if (settings.compOn)
        processCompressor (block, silent, offline, settings);

    if (settings.transientOn)
        processTransient (block, silent, settings);
}

void EffectChain::processDistortion (juce::dsp::AudioBlock<float>& block, bool silent,
                                     const EffectChainSettings& s) noexcept
{
    bitCrusher.setParameters (s.bitCrusherBits, s.bitCrusherRate);
    waveShaper.setType (s.waveShaperType);
    waveShaper.setDrive (s.waveShaperDrive);
    ringModulator.setParameters (s.ringFreq, s.ringDepth);

    if (silent)
        return;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        bitCrusher.processChannel (block.getChannelPointer (ch), (int) block.getNumSamples());

    Context context (block);
    waveShaper.process (context);
    ringModulator.process (context);
}

void EffectChain::processFilter (juce::dsp::AudioBlock<float>& block, bool silent,
                                 const EffectChainSettings& s, PadFilterModulation* modulation) noexcept
{
    auto cutoff = s.filterCut;

    // Before the silent test, so a mode chosen while the filter was off applies at once.
    if (s.filterMode != appliedFilterMode)
    {
        // The requested mode is remembered even when a pad rejects it, so an invalid value is
        // tried once and not again in every block.
        appliedFilterMode = s.filterMode;
        setFilterMode (s.filterMode);
    }

    bool retrigger = false;

    if (modulation != nullptr)
    {
        auto* stepValues = modulation->stepValues.load (std::memory_order_acquire);

        if (stepValues != nullptr && stepValues->takeFilterChange())
        {
            // A step value of 50 becomes an offset of 0.5. It is kept in the member because it
            // goes on shifting the cutoff in later blocks until another change arrives.
            stepFilterOffset = (float) stepValues->filter.load() * 0.01f;
            retrigger = true;
        }

        // exchange() consumes the note-on, so one note retriggers once. A note-off still pending
        // at this point belongs to an earlier note and is dropped, otherwise it would release the
        // envelope that is about to start.
        if (modulation->noteOnSignal != nullptr && modulation->noteOnSignal->exchange (false))
        {
            if (modulation->noteOffSignal != nullptr)
                modulation->noteOffSignal->store (false);

            retrigger = true;
        }

        cutoff = modulatedCutoff (cutoff, stepFilterOffset, modulation->velToFilterCut, modulation->noteVelocity);
    }

    const auto drive = s.filterDrive * 4.0f + 1.0f;
    const bool envelopeOn = modulation != nullptr && modulation->filterEnvOn;

    if (! useLadder)
    {
        svfFilter.setResonance (s.filterRes * svfResonanceRange + svfBaseQ, svfBaseQ);
        svfFilter.setDrive (drive);

        // The envelope path is entered in silent blocks as well, because it has to handle the
        // retrigger and the note-off before it gives up on the audio.
        if (envelopeOn)
        {
            processFilterWithEnvelope (block, silent, cutoff, retrigger, *modulation);
        }
        else if (! silent)
        {
            lastCutoff = cutoff;
            svfFilter.setCutoff (cutoff);
            svfFilter.process (Context (block));
        }
    }
    else
    {
        ladderFilter.setResonance (s.filterRes * 0.95f);
        ladderFilter.setDrive (drive);

        if (envelopeOn)
        {
            processFilterWithEnvelope (block, silent, cutoff, retrigger, *modulation);
        }
        else if (! silent)
        {
            lastCutoff = cutoff;
            ladderFilter.setCutoffFrequencyHz (cutoff);
            ladderFilter.process (Context (block));
        }
    }
}

void EffectChain::startFilterEnvelope (const PadFilterModulation& m) noexcept
{
    // Resetting first makes the state idle, so recalculateRates() cannot push a half-finished
    // stage onwards with the new times. start() comes last, once rates and hold are in place.
    filterEnvelope.reset();
    filterEnvelope.setSampleRate ((float) sampleRate);

    const auto rate = filterEnvelope.getSampleRate();
    // Hold is converted to samples: 0.1 s at 48 kHz is 4800. Without playMode the release is just
    // the 2 ms minimum, and note-offs do not trigger it.
    filterEnvelope.setTimes (m.filterAttack, rate * m.filterHold, m.filterDecay,
                             FilterEnvelope::minimumRelease + (m.playMode ? m.filterRelease : 0.0f));
    filterEnvelope.recalculateRates();
    filterEnvelope.start();
}

float EffectChain::cutoffWithEnvelope (float baseCutoff, float amount) noexcept
{
    // This returns before a sample is taken, so with a negligible amount the envelope stands
    // still.
    if (std::abs (amount) < 0.001f)
        return baseCutoff;

    const auto e = filterEnvelope.getNextSample();
    const auto k = amount > 0.0f ? 2.0f : -2.0f;

    // A positive amount rises along a slow-starting curve, a negative one falls along a
    // fast-starting one; the full envelope moves the cutoff by amount x 20 kHz.
    const auto shaped = (1.0f - fastExp (k * e)) / (1.0f - fastExp (k));
    // With e = 0.5 the curve gives 0.27 for a positive amount and 0.73 for a negative one. A base
    // of 1000 Hz with amount 0.25 thus lands near 2345 Hz, while amount -0.25 falls below the
    // range and is clamped to 20 Hz.
    return clampCutoff (baseCutoff + amount * 20000.0f * shaped);
}

void EffectChain::processFilterWithEnvelope (juce::dsp::AudioBlock<float>& block, bool silent, float baseCutoff,
                                             bool retrigger, PadFilterModulation& m) noexcept
{
    if (retrigger)
        startFilterEnvelope (m);

    // Read after the retrigger, so a note-off that followed the note-on releases the new envelope.
    // It is consumed even without playMode, which keeps it from acting later.
    const bool noteOff = m.noteOffSignal != nullptr && m.noteOffSignal->exchange (false);

    if (noteOff && m.playMode && filterEnvelope.getState() != FilterEnvelope::release)
        filterEnvelope.enterRelease();

    if (silent)
        return;

    const auto numSamples = block.getNumSamples();
    const auto channels = block.getNumChannels();

    if (! useLadder)
    {
        // A mode change reaches the state-variable stages here too, not only in block mode.
        svfFilter.updateFilterType();

        for (size_t i = 0; i < numSamples; ++i)
        {
            // Computed once per sample, outside the channel loop: the call advances the envelope,
            // so calling it per channel would run it at double speed in stereo and give the
            // channels different cutoffs.
            const auto cutoff = cutoffWithEnvelope (baseCutoff, m.filterEnvAmount);
            lastCutoff = cutoff;

            for (size_t ch = 0; ch < channels; ++ch)
            {
                auto* data = block.getChannelPointer (ch);
                data[i] = svfFilter.processSample (data[i], (int) ch, cutoff);
            }
        }
    }
    else
    {
        const auto ladderChannels = juce::jmin (channels, (size_t) tavi::LadderFilter::maxChannels);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto cutoff = cutoffWithEnvelope (baseCutoff, m.filterEnvAmount);
            lastCutoff = cutoff;

            ladderFilter.setCutoffFrequencyHz (cutoff);
            // The smoothers also advance once per sample, ahead of the channels that share them.
            ladderFilter.updateSmoothers();

            for (size_t ch = 0; ch < ladderChannels; ++ch)
            {
                auto* data = block.getChannelPointer (ch);
                data[i] = ladderFilter.processSample (data[i], ch);
            }
        }
    }
}

void EffectChain::processCompressor (juce::dsp::AudioBlock<float>& block, bool silent, bool offline,
                                     const EffectChainSettings& s) noexcept
{
    compressor.setThreshold (s.compThreshold);

    // The exponentials are recomputed only when their time changes.
    if (s.compRatio != compressor.getRatio())
        compressor.setRatio (s.compRatio);

    // The compressor stores the time as a double, and widening a float is exact, so an unchanged
    // setting compares equal.
    if ((double) s.compAttack != compressor.getAttack())
        compressor.setAttack (s.compAttack);

    if ((double) s.compRelease != compressor.getRelease())
        compressor.setRelease (s.compRelease);

    compressor.setMakeup (s.compMakeup);

    auto reduction = 1.0f;

    if (! silent)
    {
        compressor.process (Context (block));
        const auto reductionDb = compressor.getGainReductionDb();
        // Converts decibels to a linear gain: -6 dB becomes about 0.5. A silent block keeps 1,
        // meaning no reduction.
        reduction = reductionDb <= -100.0f ? 0.0f : std::pow (10.0f, reductionDb / 20.0f);
    }

    if (offline)
        return;

    gainReductionMeter.setReductionLevel (reduction);
    gainReductionMeter.measureBlock (gainReductionBuffer, silent, false);
}

void EffectChain::processTransient (juce::dsp::AudioBlock<float>& block, bool silent,
                                    const EffectChainSettings& s) noexcept
{
    transientShaper.setParameters (s.transientAttack, s.transientSustain, s.transientGain, s.transientClipperType);

    if (! silent)
        transientShaper.process (Context (block));
}
