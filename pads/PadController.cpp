/*
 * Mixes a pad's layers into a stereo buffer, runs effects, equaliser, pan and volume over it and
 * adds the result to the caller's buffer, while the message thread edits the same layers. Edits
 * work on the owning list `layers`; the audio side reads its atomic mirror, `publishedLayers` with
 * `numLayers`. A structural edit keeps one order: suspendForEdit, change the list, publishLayers,
 * resumeLayers, finishLayerEdit. Discrete settings are written to padTree, whose listener copies
 * them into atomics; continuous ones come from cached parameter values. Decoded files, stored
 * trees and clipboard entries all end in that same hand-over.
 */
#include "pads/PadController.h"
#include "core/StoredPath.h"
#include "core/ParamIdTexts.h"
#include "core/ParameterIndex.h"
#include "core/BlockOps.h"
#include "core/HostEditGate.h"
#include "core/RimbaltoAudioProcessor.h"
#include "layers/SpectrumAnalyzerProcessor.h"
#include "pads/PadClipboardEntry.h"
#include <juce_cryptography/juce_cryptography.h>

namespace
{
    // The stored property names of the pad's parameters, in key order, made once per process:
    // an Identifier made from text looks its name up in JUCE's string pool every time, and a
    // kit load or a state write names each of the 51 keys of all 64 pads.
    const std::vector<juce::Identifier>& padKeyProperties()
    {
        // Built on the first call and kept in the order of ParamKeys::padKeys, so writeParameters
        // and readParameters can use one index for both the stored name and the parameter key.
        static const std::vector<juce::Identifier> properties (std::begin (ParamKeys::padKeys), std::end (ParamKeys::padKeys));
        return properties;
    }

    float decibelsToGain (float decibels) noexcept
    {
        // -100 dB and below is exact silence rather than a tiny factor. 0 dB gives exactly 1,
        // which applyGain then skips, and -6 dB gives 10^-0.3, about 0.501. A NaN fails the
        // comparison and so also ends as 0.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    // What juce::dsp::Gain::process does, without its per-sample gain list while the gain holds
    // still: every sample is then multiplied by the same value, exactly as the list would.
    void applyGain (juce::dsp::Gain<float>& gain, juce::AudioBuffer<float>& buffer) noexcept
    {
        // While the gain glides, JUCE must do the work, because its process call is what moves the
        // ramp forward. Past this point the target and the current gain are the same number, so
        // one factor serves the whole block.
        if (gain.isSmoothing())
        {
            juce::dsp::AudioBlock<float> audio (buffer);
            gain.process (juce::dsp::ProcessContextReplacing<float> (audio));
            return;
        }

        // Unity changes no sample at all (x * 1 is x, signed zeros and all).
        const float value = gain.getGainLinear();
        if (value == 1.0f)
            return;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            BlockOps::multiply (buffer.getWritePointer (ch), value, buffer.getNumSamples());
    }

    // Multiplies every channel by a linear ramp from `from` to `to` - (to - from)/n.
    void applyLinearRamp (juce::AudioBuffer<float>& buffer, int numSamples, float from, float to) noexcept
    {
        // Also keeps the division below away from zero. A ramp of 4 samples from 1 to 0 multiplies
        // by 1, 0.75, 0.5 and 0.25: the end value is left for the first sample of the next block.
        if (numSamples <= 0)
            return;
        const float step = (to - from) / (float) numSamples;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            for (int k = 0; k < numSamples; ++k)
                data[k] *= from + step * (float) k;
        }
    }
}

// The order is a contract. Slot i of cachedParams is bound to cachedKeys[i], while the rest of the
// class reads the slots by CachedParam value, so a key that is moved or inserted here needs the
// same change in that enum; otherwise one setting silently reads another's value.
const char* const PadController::cachedKeys[numCachedParams] = {
    ParamKeys::Mute, ParamKeys::Solo, ParamKeys::VelPlusMode, ParamKeys::LayersSumGain, ParamKeys::Pan,
    ParamKeys::Volume, ParamKeys::VelToFilterCut, ParamKeys::HumanizeIsOn,
    ParamKeys::DistortionIsOn, ParamKeys::BitCrusherBits, ParamKeys::BitCrusherRate, ParamKeys::WaveShaperDrive,
    ParamKeys::RingFreq, ParamKeys::RingDepth,
    ParamKeys::FilterIsOn, ParamKeys::FilterCut, ParamKeys::FilterRes, ParamKeys::FilterDrive, ParamKeys::FilterEnvIsOn,
    ParamKeys::FilterEnvAmount, ParamKeys::FilterAttack, ParamKeys::FilterHold, ParamKeys::FilterDecay,
    ParamKeys::FilterRelease,
    ParamKeys::CompIsOn, ParamKeys::CompThreshold, ParamKeys::CompRatio, ParamKeys::CompAttack, ParamKeys::CompRelease,
    ParamKeys::CompMakeup,
    ParamKeys::TransientIsOn, ParamKeys::TransientAttack, ParamKeys::TransientSustain, ParamKeys::TransientGain,
    ParamKeys::PadSend1, ParamKeys::PadSend2
};

// Reads a colour stored as hex text. Text of up to 7 characters gets an opaque alpha in front, so
// "ff8800" becomes "ffff8800". After that exactly 8 hex digits are required: "#ff8800" grows to 9
// characters and takes the fallback, as does empty text. The fallback itself is not checked, so
// callers must pass 8 valid digits.
juce::Colour readColourProperty (const juce::ValueTree& tree, const juce::Identifier& key, const juce::String& fallbackText)
{
    auto text = tree.getProperty (key, fallbackText).toString();
    if (text.length() <= 7)
        text = "ff" + text;
    if (text.length() != 8 || ! text.containsOnly ("0123456789abcdefABCDEF"))
        text = fallbackText;
    return juce::Colour ((juce::uint32) text.getHexValue64());
}

float readFloatProperty (const juce::ValueTree& tree, const juce::Identifier& key, float defaultValue)
{
    return (float) tree.getProperty (key, defaultValue);
}

PadController::PadController (RimbaltoAudioProcessor& p, int padIndex)
    : processor (p),
      settings (p.settings),
      dataManager (p.dataManager),
      parameters (p.dataManager.apvts),
      stepValues (&p.dataManager.padStepValues[(size_t) padIndex]),
      mixer (p.masterSendsManager),
      appState (p.getAppState()),
      prefTree (p.getPrefTree())
{
    // The index decides the parameter id suffix and the first note: pad 0 answers to note 36, pad
    // 63 to note 99. The note can be changed later with setMidiNote.
    index.store (padIndex);
    colour = readColourProperty (prefTree, StateIds::DefaultPadColor, "00000000");
    idSuffix = juce::String (padIndex);
    midiNote.store (padIndex + 36);
    layers.reserve ((size_t) maxLayers);
    for (auto& slot : publishedLayers)
        slot.store (nullptr);

    // The ids come first because cacheParameters and the listener registration below look
    // parameters up by them. The defaults are written before padTree has its listener, so they are
    // not reported as changes of the state; resetToDefaults therefore sets the atomics itself as
    // well.
    initialiseIds();
    resetToDefaults (true);
    cacheParameters();

    layersGain.setRampDurationSeconds (0.005);
    volumeGain.setRampDurationSeconds (0.005);
    panLeft.reset (sampleRate.load(), 0.005);
    panRight.reset (sampleRate.load(), 0.005);

    // The filter modulation keeps pointers to the pad's own note signals, so a note raised by
    // triggerNote or playLayer reaches it without any further call when the effect chain next
    // runs.
    filterModulation.noteOnSignal = &noteOnSignal;
    filterModulation.noteOffSignal = &noteOffSignal;
    filterModulation.stepValues = stepValues;

    parameters.addParameterListener (getParamId (ParamKeys::Mute), this);
    padTree.addListener (this);
    appState.addListener (this);
}

PadController::~PadController()
{
    // The listeners go before anything is torn down, so a parameter, pad tree or app state change
    // cannot call into a pad that has already lost its layers.
    parameters.removeParameterListener (getParamId (ParamKeys::Mute), this);
    appState.removeListener (this);
    padTree.removeListener (this);

    // The loader goes first (it waits for its thread); then the layers, unpublished before
    // they are deleted.
    sampleLoader.reset();
    numLayers.store (0);
    for (auto& slot : publishedLayers)
        slot.store (nullptr);
    layers.clear();
}

// Makes the full parameter ids, each key joined with this pad's suffix, once, so that later
// lookups through getParamId build no text.
void PadController::initialiseIds()
{
    paramIdMap = ParamIdTexts::mapOf (ParamKeys::padKeys, idSuffix);
}

void PadController::cacheParameters()
{
    for (size_t i = 0; i < numCachedParams; ++i)
    {
        // Binds slot i to the live value of its parameter. The ids must exist by now, and from
        // here on the audio thread reads settings without a lookup by name.
        cachedParams[i] = LiveParameterValue (parameters, getParamId (cachedKeys[i]));
        jassert (cachedParams[i] != nullptr);
    }
}

// Compares addresses, not characters: the caller has to pass the ParamKeys constant itself, since
// equal text stored elsewhere is not sure to match. A key that is not among the cached ones reads
// as 0.
float PadController::readParameter (const char* key) const noexcept
{
    for (size_t i = 0; i < numCachedParams; ++i)
        if (cachedKeys[i] == key)
            return cached ((CachedParam) i);
    return 0.0f;
}

bool PadController::isSilenced() const noexcept
{
    // Solo wins over both reasons for silence: a pad that is soloed and muted at once still
    // sounds, and so does a soloed pad while another one is soloed too. processOutputStage applies
    // the same rule to the audio.
    return ! cachedSwitch (cSolo) && (cachedSwitch (cMute) || otherPadSoloed.load());
}

//==============================================================================
bool PadController::prepareToPlay (double newSampleRate, int newBlockSize)
{
    // The figures and the request number are stored before the pad is entered. A call that is kept
    // out thus still leaves behind what finishPreparation needs to do the work later, with the
    // newest rate and block size.
    sampleRate.store (newSampleRate);
    blockSize.store (newBlockSize);
    const auto request = ++preparationsAsked;

    // Inside the pad as any audio-side caller is: an edit takes the pad only once this has left,
    // and one that holds it now keeps this out. An offline render that raised its flag waits for
    // this to leave as well, so one that runs is never crossed either.
    bool prepared = false;
    if (enterAudioSide())
    {
        if (! offlineRenderRunning.load())
            prepared = prepareEntered (juce::MessageManager::existsAndIsCurrentThread());
        // Records the number taken at the start, not the current count. If request 4 arrives while
        // request 3 is being carried out, 3 is stored and the pad still owes the preparation for
        // 4.
        if (prepared)
            preparationsDone.store (request);
        exitAudioSide();
    }
    return prepared;
}

// The message thread's second half of prepareToPlay. False means that an edit holds the pad or
// that the audio side did not leave in time; nothing was prepared then and the call can be
// repeated. True means the pad and its equaliser display fit the current rate.
bool PadController::finishPreparation()
{
    if (isAwaitingPreparation())
    {
        // An edit that holds the pad hands it back in its own time.
        if (suspended.load())
            return false;

        // The pad is silent while it waits, so no fade: it is taken once the audio side left.
        suspended.store (true);
        const bool taken = waitForAudioToLeave();
        if (taken)
        {
            // The count is read before the work, so a request that comes in during it stays open.
            // The result of prepareEntered needs no check: with true it waits for the equaliser
            // lock and ends on the path that returns true.
            const auto request = preparationsAsked.load();
            prepareEntered (true);
            preparationsDone.store (request);
        }
        suspended.store (false);
        if (! taken)
            return false;
    }

    // The equaliser's filters are prepared with the pad; its curves follow here.
    if (auto* eq = equaliser.load(); eq != nullptr && eq->getPreparedSampleRate() != sampleRate.load())
        eq->prepareDisplay (sampleRate.load());
    return true;
}

// Prepares buffers, chain, gains and layers for the stored figures; the caller must already be
// inside the pad or own it. Off the message thread it gives up with false instead of waiting for a
// lock or a layer. What was prepared by then is simply prepared again by the next attempt.
bool PadController::prepareEntered (bool onMessageThread)
{
    const double rate = sampleRate.load();
    const int size = blockSize.load();

    if (padBuffer.getNumSamples() != size)
        padBuffer.setSize (2, juce::jmax (1, size));
    // A resized buffer may hold anything, so the claim that its first samples are zero is
    // withdrawn. The next block clears it before use and builds the claim up again.
    zeroedSamples = 0;

    roundRobinCounter.store (0);

    fxChain.prepare ({ rate, (juce::uint32) juce::jmax (1, size), 2 }, filterMode.load());

    juce::dsp::ProcessSpec spec { rate, (juce::uint32) juce::jmax (1, size), 2 };
    layersGain.prepare (spec);
    volumeGain.prepare (spec);
    // The targets are set first and reset then jumps to them, so the first block starts at the
    // fader positions instead of gliding there. The two pan values get their targets in
    // updateOutputTargets.
    layersGain.setGainLinear (decibelsToGain (cached (cLayersSumGain)));
    volumeGain.setGainLinear (decibelsToGain (cached (cVolume)));
    layersGain.reset();
    volumeGain.reset();
    // A glide of 5 ms is about 240 samples at 48 kHz: enough to keep a pan move from clicking.
    panLeft.reset (rate, 0.005);
    panRight.reset (rate, 0.005);

    padMeter.resize (2, tavi::LevelMeterSource::rmsWindowFor (rate, size));
    {
        // The message thread holds this only while it makes the equaliser.
        std::unique_lock<std::mutex> hold (equaliserLock, std::defer_lock);
        if (onMessageThread)
            hold.lock();
        else if (! hold.try_lock())
            return false;

        // Both figures are kept under the lock even without an equaliser. Whichever comes first,
        // this or getEqualiser, the equaliser ends up prepared: it is either found here or made
        // there with the figures stored here.
        equaliserRate = rate;
        equaliserBlockSize = size;
        if (equaliserStorage != nullptr)
            equaliserStorage->prepareFilters (rate);   // its curves: finishPreparation
    }

    // The message thread's own list; off it, the published layers that the audio side plays
    // (the same ones while no edit holds the pad; an edit publishes layers prepared anew).
    if (onMessageThread)
    {
        for (auto& layer : layers)
            layer->prepareToPlay (rate, size);
        return true;
    }

    // Walks the published slots because `layers` belongs to the message thread. One layer that
    // cannot be prepared without waiting fails the whole preparation, and finishPreparation then
    // does all of it again.
    for (int i = 0; i < numLayers.load(); ++i)
        if (auto* layer = publishedLayers[(size_t) i].load())
            if (! layer->prepareLayer (rate, size, false))
                return false;
    return true;
}

// Makes the equaliser on first use. It is prepared completely before its address is published, and
// the release store pairs with the acquire loads of the audio side, so a block sees either no
// equaliser or a finished one. The lock keeps prepareEntered from changing the figures in between.
EQ4Processor& PadController::getEqualiser()
{
    const std::lock_guard<std::mutex> hold (equaliserLock);
    if (equaliserStorage == nullptr)
    {
        auto made = std::make_unique<EQ4Processor> (processor);
        if (equaliserRate > 0.0)
            made->prepareToPlay (equaliserRate, equaliserBlockSize);
        equaliserStorage = std::move (made);
        equaliser.store (equaliserStorage.get(), std::memory_order_release);
    }
    return *equaliserStorage;
}

void PadController::readEqualiserState (const juce::ValueTree& stored)
{
    // A stored default state makes no equaliser, which keeps the pad eligible for restBlock. One
    // that already exists must read even a default state, or it would keep the bands of the
    // previous content.
    if (equaliser.load() != nullptr || ! EQ4Processor::holdsDefaultState (stored))
        getEqualiser().readStateFromTree (stored);
}

void PadController::writeEqualiserState (juce::ValueTree& destination) const
{
    // Without an equaliser the defaults are written out, so the stored tree describes the
    // equaliser either way.
    if (auto* eq = equaliser.load())
        eq->writeStateToTree (destination);
    else
        EQ4Processor::writeDefaultStateToTree (destination);
}

// Copies parameter values and mode atomics into plain structs for the effect chain. It runs once
// per block and only when an effect is on, so all stages of one block work with the same settings.
void PadController::fillEffectSettings() noexcept
{
    fxSettings.distortionOn = cachedSwitch (cDistortionIsOn);
    fxSettings.bitCrusherBits = cached (cBitCrusherBits);
    fxSettings.bitCrusherRate = cached (cBitCrusherRate);
    fxSettings.waveShaperDrive = cached (cWaveShaperDrive);
    fxSettings.waveShaperType = waveShaperType.load();
    fxSettings.ringFreq = cached (cRingFreq);
    fxSettings.ringDepth = cached (cRingDepth);
    fxSettings.filterOn = cachedSwitch (cFilterIsOn);
    fxSettings.filterMode = filterMode.load();
    fxSettings.filterCut = cached (cFilterCut);
    fxSettings.filterRes = cached (cFilterRes);
    fxSettings.filterDrive = cached (cFilterDrive);
    fxSettings.compOn = cachedSwitch (cCompIsOn);
    fxSettings.compThreshold = cached (cCompThreshold);
    fxSettings.compRatio = cached (cCompRatio);
    fxSettings.compAttack = cached (cCompAttack);
    fxSettings.compRelease = cached (cCompRelease);
    fxSettings.compMakeup = cached (cCompMakeup);
    fxSettings.transientOn = cachedSwitch (cTransientIsOn);
    fxSettings.transientAttack = cached (cTransientAttack);
    fxSettings.transientSustain = cached (cTransientSustain);
    fxSettings.transientGain = cached (cTransientGain);
    fxSettings.transientClipperType = transientClipperType.load();

    filterModulation.velToFilterCut = cached (cVelToFilterCut);
    filterModulation.noteVelocity = noteOnVelocity.load();
    filterModulation.playMode = holdMode.load();
    filterModulation.filterEnvOn = cachedSwitch (cFilterEnvIsOn);
    filterModulation.filterEnvAmount = cached (cFilterEnvAmount);
    filterModulation.filterAttack = cached (cFilterAttack);
    filterModulation.filterHold = cached (cFilterHold);
    filterModulation.filterDecay = cached (cFilterDecay);
    filterModulation.filterRelease = cached (cFilterRelease);
}

bool PadController::enterAudioSide() const noexcept
{
    // Announce first, then look: the editing thread sets "suspended" first, then looks at the
    // count, so one of the two always sees the other (both sequentially consistent).
    audioUsers.fetch_add (1);
    if (suspended.load())
    {
        // A refused caller takes its mark back itself, so it does not hold up an editor that
        // counts users. A caller that got true must leave with exitAudioSide; a mark that stays
        // behind makes later edits run into their time-out.
        audioUsers.fetch_sub (1);
        return false;
    }
    return true;
}

bool PadController::isAudioSideInside() const noexcept
{
    // The caller has just raised its own flag (suspended, or the offline render's): this fence
    // pairs with the block pass's, so either the pass sees that flag or this sees its mark.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    // There are two ways in: counted callers, such as process or triggerNote, and the block pass
    // with its single mark. An editor has to see both of them gone.
    return audioUsers.load() > 0 || inBlockPass.load (std::memory_order_acquire);
}

void PadController::process (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying,
                             juce::int64 meterTimeMs) noexcept
{
    // The counted way in. While an edit holds the pad, the block is skipped and the destination
    // stays as it was.
    ScopedAudioAccess access (*this);
    if (access.isGranted())
        processEntered (destination, midi, transportPlaying, meterTimeMs);
}

void PadController::processInBlockPass (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi,
                                        bool transportPlaying, juce::int64 meterTimeMs) noexcept
{
    // Announced, and the pass's fence lies between that mark and this look at the flag (an
    // acquire, as the counted entry's look is: what a resume published before it is seen).
    if (! suspended.load (std::memory_order_acquire))
        processEntered (destination, midi, transportPlaying, meterTimeMs);

    // Runs whether the pad played or was suspended: the mark was set before this call, and if it
    // stayed, waitForAudioToLeave would wait in vain.
    leaveBlockPass();
}

void PadController::processEntered (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying,
                                    juce::int64 meterTimeMs) noexcept
{
    // The request is read once per block: a request that arrives in the middle of a block is
    // answered by the next one, which then fades as a whole.
    const bool fading = fadeOutRequested.load();

    // A pad that waits for the message thread to prepare it plays nothing (its layers and
    // chain may not fit the block); a fade asked for meanwhile has nothing to fade.
    if (isAwaitingPreparation())
    {
        if (fading && fadeOutRequested.exchange (false))
        {
            // Suspended first, signalled second: the editing thread that wakes on the signal finds
            // the pad already closed. Answering here at once also spares it the wait up to the
            // time-out.
            suspended.store (true);
            fadeDone.signal();
        }
        return;
    }

    // Looked at before it is taken: an exchange fences the audio thread once per pad and block.
    if (releaseRequested.load (std::memory_order_relaxed) && releaseRequested.exchange (false))
        releaseVoicesOnAudioThread();

    if (ownVelocityTable != nullptr)
        ownVelocityTable->trySwapPendingTable();

    // The pad's own buffer sets the limit. A block of 1024 samples on a pad prepared for 512 is
    // rendered for its first 512, and a destination that is not stereo gets nothing from this pad.
    const int n = juce::jmin (destination.getNumSamples(), padBuffer.getNumSamples());
    const bool canRender = destination.getNumChannels() == 2 && ! offlineRenderRunning.load();

    if (canRender)
    {
        // Layers sound only while there is an active one: with activeLayer at -1 they are passed
        // over even if some are published.
        const int count = numLayers.load();
        const bool runsLayers = count > 0 && activeLayer.load() >= 0;
        auto* signal = injectedSignal.load();

        // Layers that are all idle in a block without MIDI render nothing: the pad is then a
        // pad without a source. A layer that wakes meanwhile (a note from the message thread)
        // plays in the next block, as if its note had come just after this one.
        const bool layersRest = runsLayers && midi.isEmpty() && areLayersIdle (count);
        const bool rendersLayers = runsLayers && ! layersRest;

        // The short way out for a pad with nothing to play. A pending fade is excluded, because it
        // has to be answered at the end of this function. When restBlock refuses, it may already
        // have set gain targets; setting the same targets again below changes nothing.
        if (! rendersLayers && signal == nullptr && ! fading
            && restBlock (runsLayers, count, n, transportPlaying, meterTimeMs))
            return;

        // This wraps the memory of padBuffer and allocates nothing. Its length is that of this
        // block, which may be shorter than the prepared size.
        juce::AudioBuffer<float> block (padBuffer.getArrayOfWritePointers(), 2, n);

        // A pad with no source leaves its buffer as it found it: zeros left by the block before
        // need no clearing (nothing reads the buffer's clear flag before the chain sets it).
        if (rendersLayers || signal != nullptr || n > zeroedSamples)
            block.clear();

        bool hasSources = false;
        if (runsLayers)
        {
            for (int i = 0; i < count; ++i)
            {
                if (auto* layer = publishedLayers[(size_t) i].load())
                {
                    // Set before the layer runs, and for resting layers too, so a layer that wakes
                    // in the next block already knows the state of the transport.
                    layer->setDirectTriggerBlocked (transportPlaying);
                    if (layersRest)
                    {
                        layer->restBlock (meterTimeMs);
                        continue;
                    }
                    layer->processBlock (block, midi, meterTimeMs);
                    hasSources = true;
                }
            }
        }

        // An injected signal is mixed on top of the layers. A mono one feeds both sides, since its
        // last channel index is 0 for left and right alike; one shorter than the block leaves the
        // rest of the block untouched.
        if (signal != nullptr)
        {
            hasSources = true;
            for (int ch = 0; ch < 2; ++ch)
                block.addFrom (ch, 0, *signal, juce::jmin (ch, signal->getNumChannels() - 1), 0,
                                juce::jmin (n, signal->getNumSamples()));
        }

        // No source counts as silence, and so does a peak no larger than the smallest normal
        // float, which covers denormal remains. The flag lets later stages skip their work without
        // looking at the samples again.
        bool silent = true;
        if (hasSources)
            silent = BlockOps::peak (block, 0, n) <= std::numeric_limits<float>::min();

        // The target is set even when the block is silent; the glide itself advances only in
        // applyGain, that is, over sound.
        layersGain.setGainLinear (gainOfDecibels (layersSumGainSlot, cached (cLayersSumGain)));
        if (! silent)
            applyGain (layersGain, block);

        // With every effect off the chain does nothing but mark the buffer as written.
        const bool anyEffect = cachedSwitch (cDistortionIsOn) || cachedSwitch (cFilterIsOn)
                               || cachedSwitch (cCompIsOn) || cachedSwitch (cTransientIsOn);
        // The settings are collected only on this branch, so a pad without effects does not pay
        // for reading about thirty values per block.
        if (anyEffect)
        {
            fillEffectSettings();
            fxChain.process (block, silent, false, fxSettings, &filterModulation);
        }
        else
        {
            block.setNotClear();
        }

        auto* eq = equaliser.load (std::memory_order_acquire);
        const bool equalised = eq != nullptr && eq->processIfActive (block, midi, silent);
        const bool outputWritten = processOutputStage (block, silent);

        // Zeros in, and nothing after them wrote to the buffer: zeros it still holds.
        zeroedSamples = (! hasSources && ! anyEffect && ! equalised && ! outputWritten) ? juce::jmax (zeroedSamples, n) : 0;

        // The fade spans the whole block: with 480 samples at 48 kHz it takes 10 ms. The pad is
        // suspended right after it, so the sound ends near zero instead of being cut.
        if (fading && ! silent)
            applyLinearRamp (block, n, 1.0f, 0.0f);

        // Added, not copied: what the destination already holds stays in it.
        if (hasSources && ! silent)
            for (int ch = 0; ch < 2; ++ch)
                BlockOps::add (destination.getWritePointer (ch), block.getReadPointer (ch), n);

        for (int ch = 0; ch < 2; ++ch)
            blockLevels[(size_t) ch] = silent ? 0.0f : BlockOps::peak (block, ch, 0, n);

        padMeter.measureBlock (block, silent, false, blockLevels.data(), meterTimeMs);

        if (auto* analyser = spectrumAnalyser.load())
            analyser->pushSamples (block, 0, 2);
    }

    // The exchange decides against an editing thread that withdraws its request at its time-out.
    if (fading && fadeOutRequested.exchange (false))
    {
        // The flag goes up before the signal, so the editor wakes to a closed pad. This block is
        // still inside at that moment, which is why the editor goes on to wait in
        // waitForAudioToLeave.
        suspended.store (true);
        fadeDone.signal();
    }
}

bool PadController::areLayersIdle (int count) const noexcept
{
    // An empty slot counts as idle. One layer that still sounds is enough to send the pad through
    // the full block.
    for (int i = 0; i < count; ++i)
        if (auto* layer = publishedLayers[(size_t) i].load(); layer != nullptr && ! layer->isIdle())
            return false;

    return true;
}

bool PadController::restBlock (bool runsLayers, int count, int numSamples, bool transportPlaying,
                               juce::int64 meterTimeMs) noexcept
{
    // What the full block does with no source: the buffer keeps its zeros unless it was never
    // cleared this far, the layers' sum gain only takes its target (it glides only over sound),
    // effects and the equaliser may still ring or glide, and the analyser wants the block.
    if (numSamples > zeroedSamples || spectrumAnalyser.load() != nullptr
        || equaliser.load (std::memory_order_acquire) != nullptr)
        return false;

    layersGain.setGainLinear (gainOfDecibels (layersSumGainSlot, cached (cLayersSumGain)));

    // The order of the tests matters little for the result but saves work: with an effect on, the
    // output targets are left to processOutputStage, which sets them in the full block that
    // follows. A gain or pan that still glides needs that full block as well.
    if (cachedSwitch (cDistortionIsOn) || cachedSwitch (cFilterIsOn) || cachedSwitch (cCompIsOn)
        || cachedSwitch (cTransientIsOn) || ! updateOutputTargets())
        return false;

    // The layers are touched only after every refusal is behind us. Otherwise a block refused
    // halfway would call restBlock on some layers here and then serve them a second time in
    // processEntered.
    if (runsLayers)
    {
        for (int i = 0; i < count; ++i)
        {
            if (auto* layer = publishedLayers[(size_t) i].load())
            {
                layer->setDirectTriggerBlocked (transportPlaying);
                layer->restBlock (meterTimeMs);
            }
        }
    }

    blockLevels[0] = blockLevels[1] = 0.0f;
    padMeter.measureSilence (2, meterTimeMs);
    return true;
}

// Sets the pan and volume targets for the block and tells whether all three have arrived.
// Equal-power pan: in the centre p is 0.5 and both sides get sqrt(0.5) * sqrt(2) = 1; hard right
// gives 0 on the left and about 1.414 on the right. The square roots are taken only when the pan
// has changed.
bool PadController::updateOutputTargets() noexcept
{
    const float pan = juce::jlimit (-1.0f, 1.0f, cached (cPan));
    if (! (pan == lastPan))   // a NaN never compares equal
    {
        lastPan = pan;
        const float p = (pan + 1.0f) * 0.5f;
        panLawLeft = std::sqrt (1.0f - p) * juce::MathConstants<float>::sqrt2;
        panLawRight = std::sqrt (p) * juce::MathConstants<float>::sqrt2;
    }
    // Setting an unchanged target does not restart the glide, so doing this in each block is
    // harmless.
    panLeft.setTargetValue (panLawLeft);
    panRight.setTargetValue (panLawRight);
    volumeGain.setGainLinear (gainOfDecibels (volumeGainSlot, cached (cVolume)));
    return ! volumeGain.isSmoothing() && ! panLeft.isSmoothing() && ! panRight.isSmoothing();
}

bool PadController::processOutputStage (juce::AudioBuffer<float>& buffer, bool silent) noexcept
{
    const int n = buffer.getNumSamples();

    // updateOutputTargets must stay on the left: the other way round, the targets would stand
    // still for as long as the pad sounds. False promises that the buffer was not written, and
    // processEntered builds its count of zeroed samples on that.
    if (updateOutputTargets() && silent)
        return false;

    const bool audible = cachedSwitch (cSolo) || (! cachedSwitch (cMute) && ! otherPadSoloed.load());
    if (! audible)
    {
        // The gate turns mute and solo into fades of one block. The first muted block ramps down
        // and still runs through pan, volume and sends; those after it are cleared and return
        // here, so they feed no send. The first audible block ramps up again.
        if (outputGateClosed)
        {
            buffer.clear();
            return true;
        }
        outputGateClosed = true;
        if (! silent)
            applyLinearRamp (buffer, n, 1.0f, 0.0f);
    }
    else if (outputGateClosed)
    {
        outputGateClosed = false;
        if (! silent)
            applyLinearRamp (buffer, n, 0.0f, 1.0f);
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    // Both values advance together even if just one is gliding; the settled one simply returns its
    // target. Once both have arrived, one factor per channel is enough.
    if (panLeft.isSmoothing() || panRight.isSmoothing())
    {
        for (int k = 0; k < n; ++k)
        {
            left[k] *= panLeft.getNextValue();
            right[k] *= panRight.getNextValue();
        }
    }
    else
    {
        BlockOps::multiply (left, panLeft.getTargetValue(), n);
        BlockOps::multiply (right, panRight.getTargetValue(), n);
    }

    applyGain (volumeGain, buffer);

    // Each send takes the post-fader signal twice: stored kits are balanced on that level.
    for (int send = 0; send < 2; ++send)
    {
        const float g = send == 0 ? gainOfDecibels (send1GainSlot, cached (cPadSend1))
                                  : gainOfDecibels (send2GainSlot, cached (cPadSend2));
        // With the send at -6 dB, g is about 0.501 and the two calls together add about 1.0 times
        // the signal; at 0 dB they add it twice, which is 6 dB more than the fader shows. Dropping
        // one call would halve the send level of existing kits.
        mixer.addToSend (send, buffer, g);
        mixer.addToSend (send, buffer, g);
    }

    return true;
}

float PadController::gainOfDecibels (GainSlot slot, float decibels) noexcept
{
    // Remembers the last value per slot, so the power function runs only when a setting moves. Two
    // parameters must not share a slot, or each would undo the other's entry in every block. A NaN
    // never equals the remembered value; it is converted each time and gives 0.
    if (! (decibels == gainDecibels[(size_t) slot]))
    {
        gainDecibels[(size_t) slot] = decibels;
        gainValues[(size_t) slot] = decibelsToGain (decibels);
    }
    return gainValues[(size_t) slot];
}

void PadController::resetMeters() noexcept
{
    // Goes through `layers` rather than the published slots, so it belongs to the thread that
    // edits that list.
    padMeter.clearLevels();
    fxChain.getGainReductionMeter().clearLevels();
    for (auto& layer : layers)
        layer->resetMeterAndPlayhead();
}

//==============================================================================
void PadController::resetToDefaults (bool resetOutput)
{
    // Each setting is written to the tree for storage and to its atomic for the audio side. The
    // atomics cannot be left to the listener: in the constructor there is none yet, and a property
    // that already has the value sends no change.
    padTree.setProperty (StateIds::PadName, juce::String(), nullptr);
    padTree.setProperty (StateIds::IsCustomName, false, nullptr);
    colour = readColourProperty (prefTree, StateIds::DefaultPadColor, "00000000");
    padTree.setProperty (StateIds::PadColor, juce::String::toHexString ((int) colour.getARGB()), nullptr);
    padTree.setProperty (StateIds::VoiceMode, 0, nullptr);
    padTree.setProperty (StateIds::PlayMode, 0, nullptr);
    holdMode.store (false);

    // The default comes from the preferences, so it is limited to the five modes before it is
    // used.
    const int defaultLayerMode = juce::jlimit (0, 4, (int) prefTree.getProperty (StateIds::DefaultLayerMode, 0));
    padTree.setProperty (StateIds::LayerMode, defaultLayerMode, nullptr);
    layerMode.store (defaultLayerMode);

    padTree.setProperty (StateIds::LayerIndex, -1, nullptr);
    activeLayer.store (-1);
    for (auto* key : { &StateIds::Cut, &StateIds::CutBy, &StateIds::Trigger, &StateIds::WaveShaperType,
                       &StateIds::FilterMode, &StateIds::TransientCliperType })
        padTree.setProperty (*key, 0, nullptr);
    cutGroup.store (0);
    chokedBy.store (0);
    linkedPad.store (0);
    waveShaperType.store (0);
    filterMode.store (0);
    transientClipperType.store (0);

    padTree.setProperty (StateIds::VelocityCurveIsOn, false, nullptr);
    padTree.setProperty (StateIds::VelocityCurve, 0.0, nullptr);
    // Made once and then kept: the synthesisers hold a bare pointer to this table through
    // applyPadModesToLayer, so replacing the object would leave them with a dead one. Later curves
    // go into the same table.
    if (ownVelocityTable == nullptr)
    {
        ownVelocityTable = std::make_unique<VelocityLookupTable>();
        ownVelocityTable->initialise (0.0f);
    }
    ownVelocityTable->setCurve (0.0f);

    // Comes after the tree has been written, because the modes are read back from the tree and not
    // passed along.
    applyModesToAllLayers();

    // The output routing is not always part of a reset: resetPad passes the user's preference, the
    // constructor asks for it.
    if (resetOutput)
    {
        padTree.setProperty (StateIds::Output, 0, nullptr);
        output.store (0);
    }
}

// The way from the pad's tree to the values the audio side reads. Numbers are limited on the way
// in, whatever the tree contains: a layer index of 7 with three layers becomes 2, and without
// layers it becomes -1.
void PadController::applyProperty (const juce::Identifier& key, const juce::var& value)
{
    const int intValue = (int) value;

    if (key == StateIds::PadColor)
    {
        auto text = value.toString();
        if (text.length() <= 7)
            text = "ff" + text;
        colour = juce::Colour ((juce::uint32) text.getHexValue64());
    }
    else if (key == StateIds::PlayMode || key == StateIds::VoiceMode || key == StateIds::VelocityCurveIsOn)
    {
        if (key == StateIds::PlayMode)
            holdMode.store (intValue != 0);
        // The tree already holds the new value when its listener is called, and
        // applyPadModesToLayer reads it from there.
        applyModesToAllLayers();
    }
    else if (key == StateIds::LayerMode)       layerMode.store (juce::jlimit (0, 4, intValue));
    else if (key == StateIds::LayerIndex)      activeLayer.store (juce::jlimit (-1, juce::jmax (-1, getNumLayers() - 1), intValue));
    else if (key == StateIds::Cut)             cutGroup.store (juce::jlimit (0, 16, intValue));
    else if (key == StateIds::CutBy)           chokedBy.store (juce::jlimit (0, 16, intValue));
    else if (key == StateIds::Trigger)         linkedPad.store (juce::jlimit (0, 64, intValue));
    else if (key == StateIds::WaveShaperType)  waveShaperType.store (juce::jmax (0, intValue));
    else if (key == StateIds::FilterMode)      filterMode.store (juce::jlimit (0, 11, intValue));
    else if (key == StateIds::TransientCliperType) transientClipperType.store (juce::jmax (0, intValue));
    else if (key == StateIds::VelocityCurve)
    {
        if (ownVelocityTable != nullptr)
        {
            // The test for a finite number comes first because jlimit lets a NaN through
            // unchanged.
            const float curve = (float) value;
            ownVelocityTable->setCurve (std::isfinite (curve) ? juce::jlimit (-1.0f, 1.0f, curve) : 0.0f);
        }
    }
    else if (key == StateIds::Output)          output.store (juce::jlimit (0, 20, intValue));
}

void PadController::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A change of the pad's own tree is applied and then marked as a hidden change of the state,
    // except during a kit load, which writes these properties for its own purposes.
    if (tree == padTree)
    {
        applyProperty (property, tree.getProperty (property, 0));
        if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
            appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
        return;
    }

    if (tree == appState && property == StateIds::layerMuteSoloChanged)
    {
        // The message goes to all listeners of the app state; only the pad shown as active
        // responds to it.
        if ((int) appState.getProperty (StateIds::guiActivePad, 0) != index.load())
            return;
        updateLayerSoloFlags();
        appState.sendPropertyChangeMessage (StateIds::guiUpdateLayersMuteSoloIndicators);
    }
}

void PadController::parameterChanged (const juce::String& parameterID, float)
{
    // The listener may run on whichever thread set the parameter, so it merely posts a repaint.
    // During a move or a paste, which set many parameters in a row, even that is left out.
    if (applyingMove || applyingPaste)
        return;
    if (parameterID == getParamId (ParamKeys::Mute))
        settings.postGuiRepaint (StateIds::guiRepaintPads);
}

//==============================================================================
bool PadController::getFlash (bool noteHeld) noexcept
{
    // Tells whether the pad should be lit for this call, and uses the countdown up as it goes: a
    // countdown of 3 gives true three times and then false. With hold mode on, the pad stays lit
    // as long as the note or the gate lasts. A negative countdown is set back to 0.
    if (! noteHeld && ! gate.load())
        return false;
    if (holdMode.load() || flashCountdown.load() < 0)
    {
        flashCountdown.store (0);
        return holdMode.load();
    }
    if (flashCountdown.load() == 0)
        return false;
    --flashCountdown;
    return true;
}

void PadController::setMidiNote (int note)
{
    // The limited note is stored first, since layers built later take it from there; the sounds
    // that already exist are told directly.
    const int clamped = juce::jlimit (0, 127, note);
    midiNote.store (clamped);
    for (auto& layer : layers)
        if (auto* sound = layer->getLayerSound())
            sound->setMidiNote (clamped);
}

void PadController::setLayerStartSmoothing (double value)
{
    for (auto& layer : layers)
        if (auto* sound = layer->getLayerSound())
            sound->startSmoothing.store (value);
}

void PadController::setLayerEndSmoothing (double value)
{
    for (auto& layer : layers)
        if (auto* sound = layer->getLayerSound())
            sound->endSmoothing.store (value);
}

void PadController::setHumanizeOffsets (float a, float b, float c, float d, float e) noexcept
{
    // Goes in through the counted entry and the published slots, so it can run beside an edit. If
    // the pad is being edited, these offsets are dropped, not kept for later.
    ScopedAudioAccess access (*this);
    if (! access.isGranted())
        return;

    for (int i = 0; i < numLayers.load(); ++i)
        if (auto* layer = publishedLayers[(size_t) i].load())
            if (auto* sound = layer->getLayerSound())
                sound->setHumanizeRandomValues (a, b, c, d, e);
}

void PadController::setLayersArmed (const juce::BigInteger& layersToArm) noexcept
{
    ScopedAudioAccess access (*this);
    if (! access.isGranted())
        return;

    // Bit i belongs to layer i. A bit that was never set reads as false, so layers not named in
    // the set are disarmed.
    for (int i = 0; i < numLayers.load(); ++i)
        if (auto* layer = publishedLayers[(size_t) i].load())
            layer->getSynth().layerArmed.store (layersToArm[i]);
}

void PadController::triggerNote (bool on, float velocity) noexcept
{
    ScopedAudioAccess access (*this);
    if (! access.isGranted())
        return;

    // Without layers, and likewise while the pad is suspended, the gate and the signals stay as
    // they are: a note that no layer received must not light the pad or start the filter envelope.
    const int count = numLayers.load();
    if (count == 0)
        return;

    const int note = midiNote.load();
    const int channel = midiChannel.load();
    for (int i = 0; i < count; ++i)
    {
        if (auto* layer = publishedLayers[(size_t) i].load())
        {
            if (on)
                layer->getSynth().noteOn (channel, note, velocity);
            else
                layer->getSynth().noteOff (channel, note, 0.0f, true);
        }
    }

    // The gate records that the note is held, while the signal is a one-time mark for the filter
    // modulation.
    gate.store (on);
    (on ? noteOnSignal : noteOffSignal).store (true);
}

void PadController::stopAllVoices() noexcept
{
    // Cleared before the entry check, so the pad counts as released even when an edit holds it and
    // the voices cannot be reached.
    gate.store (false);

    ScopedAudioAccess access (*this);
    if (! access.isGranted())
        return;

    const int note = midiNote.load();
    const int channel = midiChannel.load();
    for (int i = 0; i < numLayers.load(); ++i)
    {
        if (auto* layer = publishedLayers[(size_t) i].load())
        {
            // The flag is raised first so that the note-off right below already meets it.
            layer->getSynth().forceNoteOff.store (true);
            layer->getSynth().noteOff (channel, note, 0.0f, true);
        }
    }
}

//==============================================================================
// Layers

LayerProcessor* PadController::getLayer (int layerIndex) const noexcept
{
    // Checks against the published count and returns null outside it, so callers can pass an index
    // such as -1 for "no active layer" without testing it.
    if (layerIndex < 0 || layerIndex >= juce::jmin (numLayers.load(), maxLayers))
        return nullptr;
    return publishedLayers[(size_t) layerIndex].load();
}

LayerSound* PadController::getLayerSound (int layerIndex) const noexcept
{
    auto* layer = getLayer (layerIndex);
    return layer != nullptr ? layer->getLayerSound() : nullptr;
}

bool PadController::isLayerBusy (int layerIndex) const
{
    if (! juce::isPositiveAndBelow (layerIndex, (int) layers.size()) || layers[(size_t) layerIndex] == nullptr)
        return false;
    // Its waveform is still being read, or a sample job waits or runs.
    return layers[(size_t) layerIndex]->isBusy();
}

void PadController::publishLayers()
{
    // Only called while the audio side is out of the pad (suspended and no audio user). A layer
    // made before a host prepared the pad anew (on its own thread) is prepared again here: the
    // audio side only ever plays layers prepared for the pad's figures.
    const double rate = sampleRate.load();
    const int size = blockSize.load();
    for (auto& layer : layers)
        if (! layer->isPreparedFor (rate, size))
            layer->prepareToPlay (rate, size);

    const int count = juce::jmin ((int) layers.size(), maxLayers);
    for (auto& layer : layers)
        layer->joinedPad = true;
    // Slots are filled before the count goes up, and those past the end are set to null, so no
    // slot keeps the address of a layer that has left the pad. The list keeps ownership; these are
    // bare pointers.
    for (int i = 0; i < maxLayers; ++i)
        publishedLayers[(size_t) i].store (i < count ? layers[(size_t) i].get() : nullptr);
    numLayers.store (count);
}

void PadController::setActiveLayerIndex (int layerIndex)
{
    // The atomic is set directly as well, because the tree sends no message when the property
    // already has this value. The tree's listener limits the index to the layer count, so a higher
    // index has to wait until publishLayers has run.
    activeLayer.store (layerIndex);
    padTree.setProperty (StateIds::LayerIndex, layerIndex, nullptr);
}

void PadController::setActiveLayer (int layerIndex, bool finishEdit)
{
    setActiveLayerIndex (layerIndex);
    if (finishEdit)
        finishLayerEdit();
}

void PadController::playLayer (int layerIndex, float velocity)
{
    // Plays a single layer and leaves the gate alone, unlike triggerNote. The signal goes up
    // first, so the filter envelope starts with the note.
    if (auto* layer = getLayer (layerIndex))
    {
        noteOnSignal.store (true);
        layer->triggerNote (midiChannel.load(), midiNote.load(), velocity);
    }
}

void PadController::setLayersNormalizeType (int type, bool allLayers)
{
    for (int i = 0; i < (int) layers.size(); ++i)
        if (allLayers || selectedLayers[i])
            layers[(size_t) i]->getStateTree (false).setProperty (StateIds::NormalizeType, juce::jlimit (0, 3, type), nullptr);
}

void PadController::setLayersChannelsMode (int mode, bool allLayers)
{
    for (int i = 0; i < (int) layers.size(); ++i)
    {
        if (! (allLayers || selectedLayers[i]))
            continue;
        auto* sound = layers[(size_t) i]->getLayerSound();
        // A mono sample is held at mode 1 whatever is asked for. Mode 3 on a stereo and a mono
        // layer thus gives 3 for the first and 1 for the second.
        const bool mono = sound != nullptr && sound->getLoadedSound() != nullptr && sound->getLoadedSound()->numChannels == 1;
        layers[(size_t) i]->getStateTree (false).setProperty (StateIds::ChannelsMode, mono ? 1 : juce::jlimit (0, 3, mode), nullptr);
    }
}

LayerPadBinding PadController::makePadBinding() const
{
    return LayerPadBinding::forPad (parameters, idSuffix, stepValues);
}

void PadController::applySmoothingPreferences (LayerSound* sound) const
{
    if (sound == nullptr)
        return;
    auto read = [this] (const juce::Identifier& key)
    {
        // Preferences come from a file: a NaN or infinite value and a negative one both end as 0,
        // meaning no smoothing.
        const double value = (double) prefTree.getProperty (key, 0.0);
        return std::isfinite (value) ? juce::jmax (0.0, value) : 0.0;
    };
    sound->startSmoothing.store (read (StateIds::LayerStartSmoothing));
    sound->endSmoothing.store (read (StateIds::LayerEndSmoothing));
}

void PadController::applyPadModesToLayer (LayerProcessor* layer)
{
    if (layer == nullptr)
        return;

    // Reads the modes from the tree and hands them to one layer's synthesiser. A layer has to pass
    // through here before it is published, or it plays with the settings it was made with. Without
    // a curve of its own the pad points to the shared table in the settings.
    const bool playMode = (int) padTree.getProperty (StateIds::PlayMode, 0) != 0;
    const bool voiceMode = (int) padTree.getProperty (StateIds::VoiceMode, 0) != 0;
    const bool ownCurve = (int) padTree.getProperty (StateIds::VelocityCurveIsOn, 0) != 0;

    holdMode.store (playMode);
    auto& synth = layer->getSynth();
    synth.setNoteOffEnabled (playMode);
    synth.poly.store (voiceMode);
    synth.setVelocityTable (ownCurve && ownVelocityTable != nullptr ? ownVelocityTable.get() : &settings.velocityTable);
}

void PadController::applyModesToAllLayers()
{
    for (auto& layer : layers)
        applyPadModesToLayer (layer.get());
}

void PadController::updateLayerSoloFlags()
{
    // Two passes: whether a layer is soloed can be told only after all of them have been looked
    // at. finishLayerEdit calls this after an edit, so removing the last soloed layer lets the
    // others sound again.
    bool anySolo = false;
    for (auto& layer : layers)
        if (auto* solo = layer->getParameters().getParameter ("Solo"))
            if (juce::roundToInt (solo->getValue()) != 0)
                anySolo = true;

    for (auto& layer : layers)
        if (auto* sound = layer->getLayerSound())
            sound->anyLayerSoloed.exchange (anySolo);
}

std::unique_ptr<LayerProcessor> PadController::createPreparedLayer()
{
    // The layer is prepared while the audio side still plays the old ones, so the costly part lies
    // outside the silent gap of the hand-over. Should the rate change before it is published,
    // publishLayers prepares it again.
    auto layer = std::make_unique<LayerProcessor> (processor);
    layer->prepareToPlay (sampleRate.load(), blockSize.load());
    return layer;
}

//==============================================================================
// The suspend hand-over

bool PadController::isBusy (bool showAlert) const
{
    // Busy is either an edit or file load of the pad itself, marked by the flag, or work inside
    // one of its layers. During a kit load the answer is the same, but no alert is shown.
    bool result = busy;
    for (size_t i = 0; ! result && i < layers.size(); ++i)
        result = isLayerBusy ((int) i);

    if (result && showAlert && ! (bool) appState.getProperty (StateIds::stateKitLoading, false))
        settings.showAlert (busyText, true, 0);
    return result;
}

void PadController::blockAndRelease()
{
    // Blocked synthesisers stay blocked until resumeLayers, so whoever calls this has to reach
    // resumeLayers or refuseEdit on every path, failures included.
    for (auto& layer : layers)
        layer->getSynth().blocked.store (true);
    gate.store (false);

    // The audio thread releases the pad's note at the start of its next block: taking the
    // synthesisers' locks here would make a sounding layer skip a block (a dropout). Without
    // running audio the resume silences the voices instead.
    releaseRequested.store (true);
}

void PadController::releaseVoicesOnAudioThread() noexcept
{
    const int note = midiNote.load();
    const int channel = midiChannel.load();
    for (int i = 0; i < numLayers.load(); ++i)
    {
        if (auto* layer = publishedLayers[(size_t) i].load())
        {
            layer->getSynth().forceNoteOff.store (true);
            layer->getSynth().noteOff (channel, note, 0.0f, true);
        }
    }
}

bool PadController::waitForAudioToLeave()
{
    // The audio side never waits inside the pad, so a caller that is inside leaves within one
    // call; the bound only guards against an audio thread that stalls in there.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) suspendTimeoutMs;
    // False after the time-out tells the caller that someone may still be inside; it must then
    // leave the layers as they are.
    while (isAudioSideInside())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::yield();
    }
    return true;
}

// Closes the pad and returns true once the audio side is outside. With running audio it asks for a
// fade over one block first; without it nobody would answer such a request, so the pad is closed
// directly. On false the pad is open again and the caller must refuse its edit.
bool PadController::takeFromAudioThread()
{
    const bool audioRunning = ! processor.isSuspendedForLoad() && settings.audioWasRunning.load() != 0;

    if (! audioRunning)
    {
        suspended.store (true);
    }
    else
    {
        // A late signal of an earlier, timed-out hand-over must not count for this one.
        fadeDone.reset();
        // Raised after the old signal has been cleared. The other way round, a quick answer from
        // the audio thread could be wiped out and the wait would run to its end.
        fadeOutRequested.store (true);

        if (! fadeDone.wait (suspendTimeoutMs))
        {
            // Withdraw the request; when the audio thread took it in the meantime, it has
            // suspended the pad and the hand-over stands.
            if (fadeOutRequested.exchange (false))
                return false;
        }
        // Usually set already by the audio thread. After a time-out it may have taken the request
        // without having reached that line yet, and this closes the gap.
        suspended.store (true);
    }

    if (waitForAudioToLeave())
        return true;

    // The audio thread is stuck inside, so the pad is handed back unchanged.
    suspended.store (false);
    return false;
}

void PadController::resumeLayers (bool silenceVoices)
{
    // Withdraws a release that no block has picked up. Callers pass false for silenceVoices when
    // the hand-over failed or was never tried: the audio side may be inside then, and stopping
    // voices here would fight it for the synthesisers' locks.
    releaseRequested.store (false);

    // Voices that were frozen by the suspension would go on from where the fade left them (a
    // click): the pad resumes silent, ready for its next note. The audio side is out of the
    // pad here, so the synthesisers' locks are free.
    if (silenceVoices)
        for (auto& layer : layers)
            layer->getSynth().stopAllVoices (false);

    suspended.store (false);
    for (auto& layer : layers)
        layer->getSynth().blocked.store (false);
}

bool PadController::suspendForEdit()
{
    // On true the caller owns the pad and has to end with resumeLayers and clear busy, usually
    // through finishLayerEdit. On false everything has been undone and the user told, so the
    // caller just returns.
    blockAndRelease();
    busy = true;
    if (takeFromAudioThread())
        return true;

    refuseEdit();
    return false;
}

void PadController::refuseEdit()
{
    // The common way back when the audio thread did not give up the pad. The load stage returns to
    // 0 as well, which is what disposeLoaderLater waits for before it frees the loader.
    resumeLayers (false);
    busy = false;
    loadStage = 0;
    loadTargetLayer = -1;
    playAfterLoad = false;
    settings.showAlert (busyText, true, 0);
}

void PadController::finishLayerEdit()
{
    // The last step of an edit, after resumeLayers. With busy cleared the pad takes new edits;
    // playAfterLoad is cleared here too, so a caller that needs it must read it earlier.
    repaintRequested.store (true);
    busy = false;
    playAfterLoad = false;
    updateLayerSoloFlags();
    appState.sendPropertyChangeMessage (StateIds::guiRepaintLayerView);
}

//==============================================================================
// Structural edits

void PadController::resetPad()
{
    if (isBusy (true))
        return;

    if (! suspendForEdit())
        return;

    // The sounds go once the audio side is out of the pad, so no block loses a layer mid-note.
    for (auto& layer : layers)
        layer->getSynth().stopAllAndClearSounds();

    setActiveLayerIndex (-1);
    // Restores the tree settings first, including the mark for a custom name. Because of that,
    // setAutoPadName below is free to empty the name.
    resetToDefaults ((bool) prefTree.getProperty (StateIds::ClearPadResetOutput, false));
    resetParameters (false);
    if (auto* eq = equaliser.load())
        eq->resetAllBands();

    numLayers.store (0);
    publishLayers();
    layers.clear();
    publishLayers();
    selectedLayers.clear();
    // References to samples that could not be found go too; otherwise writePadTree would bring
    // them back at the next save.
    missingLayers.clear();

    resumeLayers (true);
    setAutoPadName ({});
    finishLayerEdit();
}

void PadController::removeActiveLayer()
{
    if (isBusy (true))
        return;

    if (! suspendForEdit())
        return;

    int active = activeLayer.load();
    const int last = (int) layers.size() - 1;
    if (active == last)
        setActiveLayerIndex (--active);

    if (active < 0 || active > last)
    {
        numLayers.store (0);
        layers.clear();
        setActiveLayerIndex (-1);
        setAutoPadName ({});
    }
    else
    {
        auto removed = std::move (layers[(size_t) active]);
        layers.erase (layers.begin() + active);
        publishLayers();
        removed.reset();
    }
    publishLayers();
    selectedLayers.clear();

    resumeLayers (true);
    finishLayerEdit();
}

void PadController::removeSelectedLayers()
{
    if (isBusy (true))
        return;

    // Without a selection the active layer is meant.
    if (selectedLayers.isZero())
        return removeActiveLayer();

    if (! suspendForEdit())
        return;

    // The removed layers are kept alive here until the shorter list has been published, so the
    // published slots never point to a deleted object.
    std::vector<std::unique_ptr<LayerProcessor>> removed;
    // From the end to the start: an erase shifts only the layers behind it. With 1 and 3 selected
    // out of five, 3 goes first and 1 is still at its place.
    for (int n = (int) layers.size() - 1; n >= 0; --n)
    {
        if (selectedLayers[n])
        {
            removed.push_back (std::move (layers[(size_t) n]));
            layers.erase (layers.begin() + n);
        }
    }
    publishLayers();
    removed.clear();

    selectedLayers.clear();
    setActiveLayerIndex (layers.empty() ? -1 : 0);

    resumeLayers (true);
    if (layers.empty())
        setAutoPadName ({});
    finishLayerEdit();
}

void PadController::fillLayerRecord (LayerProcessor& layer, SliceInfo& record)
{
    layer.fillSoundRecord (record);
}

bool PadController::buildLayerFromRecord (LayerProcessor& layer, SliceInfo& record)
{
    if (layer.isBusy())
        return false;

    // A record addressed to a pad binds the sound to that pad's parameters, note and channel.
    const bool bindToPad = juce::isPositiveAndBelow ((int) record.padIndex, 64);
    // An unbound layer gets an empty binding and thus depends on no pad's parameters.
    return layer.loadFromSoundRecord (record, bindToPad ? makePadBinding() : LayerPadBinding {});
}

bool PadController::addLayersFromSliceInfos (std::vector<SliceInfo>& records)
{
    if (isBusy (true))
        return false;
    // A record with a target of 0 or more is a replacement and belongs to
    // replaceLayerFromSliceInfo. Only the first record is asked, so a list must not mix the two
    // kinds.
    if (records.empty() || records.front().targetLayer >= 0)
        return false;

    int count = (int) layers.size();
    if (count > maxLayers - 1)
        return false;

    busy = true;
    for (auto& record : records)
    {
        // The records may come from another pad. Stamping them with this pad's index, note and
        // channel makes buildLayerFromRecord bind the new layers here.
        record.padIndex = index.load();
        record.midiNote = midiNote.load();
        record.midiChannel = midiChannel.load();
    }

    // Layers are built while the pad still plays. A record that fails is skipped and the rest go
    // on: two layers plus three records with one failure give a count of 4, and index 3 becomes
    // active at the end. Records past the layer limit are left out.
    std::vector<std::unique_ptr<LayerProcessor>> added;
    for (auto& record : records)
    {
        if (count >= maxLayers)
            break;
        auto layer = createPreparedLayer();
        if (! buildLayerFromRecord (*layer, record))
            continue;
        applySmoothingPreferences (layer->getLayerSound());
        applyPadModesToLayer (layer.get());
        // Only a pad that was empty takes its name from the sample, and count is still 0 just for
        // the first layer that succeeds.
        if (count == 0)
            setAutoPadName (record.filePath);
        added.push_back (std::move (layer));
        ++count;
    }

    if (added.empty())
    {
        busy = false;
        return false;
    }

    // On refusal suspendForEdit has cleared busy already, and the layers built so far are
    // destroyed with the local list.
    if (! suspendForEdit())
        return false;

    for (auto& layer : added)
        layers.push_back (std::move (layer));
    publishLayers();
    setActiveLayerIndex (count - 1);

    resumeLayers (true);
    finishLayerEdit();
    return true;
}

bool PadController::replaceLayerFromSliceInfo (SliceInfo& record, bool keepLayerMix)
{
    const int target = record.targetLayer;
    if (isBusy (false) || ! juce::isPositiveAndBelow (target, (int) layers.size()))
        return false;

    // The first half of suspendForEdit, done early: the pad takes no new notes while the
    // replacement is built. takeFromAudioThread below completes the hand-over.
    blockAndRelease();
    busy = true;

    record.padIndex = index.load();
    record.midiNote = midiNote.load();
    record.midiChannel = midiChannel.load();
    auto layer = createPreparedLayer();
    if (! buildLayerFromRecord (*layer, record))
    {
        layer.reset();
        // The pad was not taken yet, so the audio side may be inside and the voices are left to
        // it.
        resumeLayers (false);
        busy = false;
        return false;
    }

    auto& oldParameters = layers[(size_t) target]->getParameters();
    // The mix is carried over in plain units, not as 0 to 1 positions. A parameter that is missing
    // in the old layer leaves the new layer's own value in place.
    if (keepLayerMix)
        for (auto* id : { "Volume", "Pan", "Pitch", "Mute", "Solo", "LowPass", "HighPass", "SampleOffset", "VelocityMin", "VelocityMax" })
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (oldParameters.getParameter (id)))
                setPlainParameterValue (layer->getParameters(), id, parameter->convertFrom0to1 (parameter->getValue()));

    applySmoothingPreferences (layer->getLayerSound());
    applyPadModesToLayer (layer.get());
    if (target == 0)
        setAutoPadName (record.filePath);

    if (! takeFromAudioThread())
    {
        refuseEdit();
        return false;
    }

    // After the swap the local pointer holds the old layer. It is destroyed at the very end, when
    // the pad is playing again, so its destruction does not lengthen the silence.
    std::swap (layers[(size_t) target], layer);
    publishLayers();
    setActiveLayerIndex (target);

    resumeLayers (true);
    finishLayerEdit();
    layer.reset();   // the replaced layer
    return true;
}

void PadController::moveOrDuplicateLayer (bool swap, int from, int to)
{
    if (isBusy (true))
        return;

    const int count = (int) layers.size();
    // A swap exchanges the two objects and makes the moved layer active at its new place. Nothing
    // is copied, so both keep their state.
    if (swap)
    {
        if (! juce::isPositiveAndBelow (from, count) || ! juce::isPositiveAndBelow (to, count))
            return;

        if (! suspendForEdit())
            return;

        std::swap (layers[(size_t) from], layers[(size_t) to]);
        publishLayers();
        setActiveLayerIndex (to);
        resumeLayers (true);
        finishLayerEdit();
        return;
    }

    if (! juce::isPositiveAndBelow (from, count))
        return;

    SliceInfo record;
    record.targetLayer = to;
    fillLayerRecord (*layers[(size_t) from], record);

    // A copy is made through a record. With `to` below 0 it is appended if there is room; with a
    // valid `to` it replaces that layer. In any other case nothing happens.
    if (to < 0 && count <= maxLayers - 1)
    {
        std::vector<SliceInfo> records { record };
        addLayersFromSliceInfos (records);
    }
    else if (juce::isPositiveAndBelow (to, count))
    {
        replaceLayerFromSliceInfo (record);
    }
}

void PadController::copyLayersToSliceInfos (bool selectedOnly)
{
    layerSlices.clear();
    if (layers.empty())
        return;

    juce::BigInteger toCopy;
    if (selectedOnly)
    {
        // With nothing selected the active layer is meant, and it is entered into the selection
        // itself. makeLayerCopies saves and restores the selection around this call for that
        // reason.
        if (selectedLayers.isZero() && getActiveLayer() != nullptr)
            selectedLayers.setBit (activeLayer.load());
        toCopy = selectedLayers;
    }
    else
    {
        toCopy.setRange (0, (int) layers.size(), true);
    }

    for (int n = 0; n < juce::jmin ((int) layers.size(), maxLayers); ++n)
    {
        if (! toCopy[n])
            continue;
        SliceInfo record;
        fillLayerRecord (*layers[(size_t) n], record);
        layerSlices.push_back (record);
    }
}

void PadController::setParameterOnSelectedLayers (const juce::String& parameterId, float normalisedValue)
{
    // The value is normalised, 0 to 1. The active layer is left out even when it is selected, so
    // its own value has to be set by the caller.
    for (int n = 0; n < (int) layers.size(); ++n)
        if (selectedLayers[n] && n != activeLayer.load())
            if (auto* parameter = layers[(size_t) n]->getParameters().getParameter (parameterId))
                setEngineParameter (*parameter, normalisedValue);
}

//==============================================================================
// Files onto the pad

void PadController::addLayersFromFiles (const juce::Array<juce::File>& files)
{
    // With two free places and five files count is 2. It is handed to the loader together with the
    // full list of paths, and a full pad refuses before anything is blocked.
    const int count = juce::jmin (maxLayers - (int) layers.size(), files.size());
    if (isBusy (false) || count <= 0)
        return;

    blockAndRelease();
    busy = true;
    // The stage is 4 while the loader works, 5 while its sounds are put onto the pad and 0 when no
    // load is under way. The pad stays blocked and busy from here until the loader reports back.
    loadStage = 4;

    juce::StringArray paths;
    for (auto& file : files)
        paths.add (file.getFullPathName());
    sampleLoader = std::make_unique<SoundsLoadingData> (settings, processor.formatManager, count, paths, 0.0, 0.0);
    loadTargetLayer = -1;
    startSoundsLoading();
}

void PadController::loadFileIntoLayer (const juce::File& file, int layerIndex, bool shouldPlay, double rangeStart, double rangeEnd)
{
    if (isBusy (false) || ! juce::isPositiveAndBelow (layerIndex, (int) layers.size()))
        return;

    blockAndRelease();
    busy = true;
    loadStage = 4;
    sampleLoader = std::make_unique<SoundsLoadingData> (settings, processor.formatManager, 1,
                                                        juce::StringArray (file.getFullPathName()), rangeStart, rangeEnd);
    // A target of 0 or more makes the callback replace that layer's audio; addLayersFromFiles sets
    // -1 for new layers.
    loadTargetLayer = layerIndex;
    playAfterLoad = shouldPlay;
    startSoundsLoading();
}

void PadController::startSoundsLoading()
{
    if (sampleLoader == nullptr)
        return;
    // The listener is in place before the thread starts, so a load that ends at once is not
    // missed.
    sampleLoader->addListener (this);
    sampleLoader->startLoading();
}

void PadController::soundsLoadedAndProcessed()
{
    // Accepts one result per load: the functions below move the stage to 5 first, so a repeated
    // call finds another stage and does nothing.
    if (sampleLoader == nullptr || loadStage != 4)
        return;

    if (loadTargetLayer < 0)
        createLayersFromLoadedSounds();
    else
        replaceLayerSoundWithLoaded();
}

bool PadController::takeLoadedSound (LayerProcessor& layer, const LayerLoadRequest& request,
                                     std::vector<std::unique_ptr<LoadedSound>>& loadedSounds)
{
    if (layer.isBusy() || ! juce::isPositiveAndBelow (request.soundIndex, (int) loadedSounds.size()))
        return false;

    // The sound is handed over, not shared. Once a layer has taken it, the slot is null, and a
    // second request for the same index fails.
    auto& slot = loadedSounds[(size_t) request.soundIndex];
    if (slot == nullptr)
        return false;

    return layer.loadFromLoadedSound (std::move (slot), request.storedLayer, request.midiNote, request.midiChannel,
                                      makePadBinding());
}

void PadController::createLayersFromLoadedSounds()
{
    // No isBusy test here: busy was set by the function that started the load, and the pad would
    // refuse itself. suspendForEdit repeats the blocking already done, which has no further
    // effect, and then takes the pad.
    loadStage = 5;
    if (! suspendForEdit())
    {
        disposeLoaderLater();
        return;
    }

    auto& loaded = sampleLoader->loadedSounds;
    // Stops at the layer limit; sounds not used by then stay with the loader and are freed with
    // it. One that no layer accepts is skipped without ending the loop.
    for (int i = 0; i < (int) loaded.size() && (int) layers.size() < maxLayers; ++i)
    {
        auto layer = createPreparedLayer();
        LayerLoadRequest request;
        request.soundIndex = i;
        request.midiNote = midiNote.load();
        request.midiChannel = midiChannel.load();
        if (! takeLoadedSound (*layer, request, loaded))
            continue;

        applySmoothingPreferences (layer->getLayerSound());
        applyPadModesToLayer (layer.get());
        if (layers.empty())
            if (auto* sound = layer->getLayerSound())
                if (auto* record = sound->getLoadedSound())
                    setAutoPadName (record->file.getFullPathName());
        layers.push_back (std::move (layer));
    }
    publishLayers();

    if (layers.empty())
    {
        if (activeLayer.load() != -1 || (int) padTree.getProperty (StateIds::LayerIndex, -1) != -1)
            setActiveLayerIndex (-1);
        setAutoPadName ({});
    }
    else
    {
        setActiveLayerIndex ((int) layers.size() - 1);
    }

    resumeLayers (true);
    loadStage = 0;
    finishLayerEdit();
    settings.setActivePad (index.load());
    disposeLoaderLater();
}

void PadController::replaceLayerSoundWithLoaded()
{
    loadStage = 5;
    if (! suspendForEdit())
    {
        disposeLoaderLater();
        return;
    }

    const int target = loadTargetLayer;
    // The index was valid when the load began and is tested again before use, since the list is
    // what counts now.
    const bool exists = juce::isPositiveAndBelow (target, (int) layers.size());
    auto& loaded = sampleLoader->loadedSounds;

    // The layer keeps its sound object and its mix; only the decoded audio changes.
    if (exists && ! layers[(size_t) target]->isBusy())
        layers[(size_t) target]->replaceSampleFromLoaded (loaded);

    if (exists && target == 0)
        if (auto* sound = layers[0]->getLayerSound())
            if (auto* record = sound->getLoadedSound())
                setAutoPadName (record->file.getFullPathName());

    resumeLayers (true);

    // Comes after resumeLayers, which silences voices and lifts the block, and before
    // finishLayerEdit, which clears playAfterLoad.
    if (playAfterLoad && exists)
    {
        noteOnSignal.store (true);
        layers[(size_t) target]->triggerNote (midiChannel.load(), midiNote.load(), -0.5f);
    }

    loadTargetLayer = -1;
    loadStage = 0;
    finishLayerEdit();
    disposeLoaderLater();
}

void PadController::disposeLoaderLater()
{
    // The loader calls this pad from its own code, so it must not be deleted within that call. The
    // timer looks again after 3 seconds: the weak reference covers a deleted pad, and the stage
    // and the address make sure that a newer load is left alone. The captured pointer is only
    // compared, never followed.
    juce::WeakReference<PadController> weakPad (this);
    auto* loader = sampleLoader.get();
    juce::Timer::callAfterDelay (3000, [weakPad, loader]
    {
        if (auto* pad = weakPad.get())
            if (pad->loadStage == 0 && pad->sampleLoader.get() == loader)
                pad->sampleLoader.reset();
    });
}

void PadController::replaceWithRenderedFile (const juce::File& file)
{
    // Marked as custom before the layers go, so neither their removal nor the load that follows
    // replaces the name.
    padTree.setProperty (StateIds::IsCustomName, true, nullptr);
    selectedLayers.setRange (0, maxLayers, true);
    removeSelectedLayers();
    resetParameters (true);
    addLayersFromFiles (juce::Array<juce::File> { file });
}

//==============================================================================
// Stored form

void PadController::writeParameters (juce::ValueTree& target) const
{
    // Values are stored in plain units under the key without the pad's suffix. This is what lets a
    // tree written by pad 2 be read by pad 5, as the clipboard does.
    const auto& properties = padKeyProperties();
    for (size_t k = 0; k < properties.size(); ++k)
        if (auto* ranged = ParameterIndex::find (parameters, getParamId (ParamKeys::padKeys[k])))
            target.setProperty (properties[k], (double) ranged->convertFrom0to1 (ranged->getValue()), nullptr);
}

void PadController::readParameters (const juce::ValueTree& source)
{
    const auto& properties = padKeyProperties();
    for (size_t k = 0; k < properties.size(); ++k)
    {
        auto* ranged = ParameterIndex::find (parameters, getParamId (ParamKeys::padKeys[k]));
        if (ranged == nullptr)
            continue;

        // A property that is not in the tree sets the parameter to its default instead of leaving
        // it: after the call nothing of the pad's earlier sound remains, even with a partial tree.
        const float fallback = ranged->convertFrom0to1 (ranged->getDefaultValue());
        const auto& property = properties[k];
        float value = fallback;
        if (source.hasProperty (property))
        {
            const auto& stored = source.getProperty (property);
            // Switches are read as truth values, because stored text such as "true" would become 0
            // when read as a number.
            if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
                value = (bool) stored ? 1.0f : 0.0f;
            else
                value = (float) stored;
        }
        // What setPlainParameterValue does, with the parameter already found.
        setEngineParameter (*ranged, storedToNormalised (*ranged, value));
    }
}

void PadController::resetParameters (bool keepSendVelocityHumanize)
{
    static const char* const keptKeys[] = { ParamKeys::PadSend1, ParamKeys::PadSend2, ParamKeys::VelToAmp,
                                            ParamKeys::VelToPitch, ParamKeys::VelToFilterCut, ParamKeys::HumanizeIsOn,
                                            ParamKeys::HumanizeVelocity, ParamKeys::HumanizePitch, ParamKeys::HumanizeTime,
                                            ParamKeys::HumanizePan, ParamKeys::HumanizeStart };
    for (auto* key : ParamKeys::padKeys)
    {
        // The search compares pointers, so keptKeys has to list the ParamKeys constants
        // themselves.
        if (keepSendVelocityHumanize && std::find (std::begin (keptKeys), std::end (keptKeys), key) != std::end (keptKeys))
            continue;
        if (auto* parameter = parameters.getParameter (getParamId (key)))
            setEngineParameter (*parameter, parameter->getDefaultValue());
    }
}

void PadController::readPadProperties (const juce::ValueTree& source, bool readOutput)
{
    // Reads a whole number from whatever the tree holds. Text is parsed, so "3.7" gives 3; a NaN
    // gives the fallback; a group of 99 becomes 16. The first limit of 1e9 keeps the conversion to
    // int defined for huge values, the second applies the range of the setting.
    auto readInt = [&source] (const juce::Identifier& key, int fallback, int low, int high)
    {
        const auto& value = source.getProperty (key, fallback);
        const double number = value.isString() ? value.toString().getDoubleValue() : (double) value;
        return std::isfinite (number) ? juce::jlimit (low, high, (int) juce::jlimit (-1.0e9, 1.0e9, number)) : fallback;
    };
    auto readBool = [&source] (const juce::Identifier& key) { return (int) source.getProperty (key, 0) != 0; };

    padTree.setProperty (StateIds::PadName, getTreeProperty (source, StateIds::PadName, {}), nullptr);
    padTree.setProperty (StateIds::IsCustomName, readBool (StateIds::IsCustomName), nullptr);
    padTree.setProperty (StateIds::PadColor, getTreeProperty (source, StateIds::PadColor,
                                                              getTreeProperty (prefTree, StateIds::DefaultPadColor, {})), nullptr);
    padTree.setProperty (StateIds::VoiceMode, readInt (StateIds::VoiceMode, 0, 0, 1), nullptr);
    padTree.setProperty (StateIds::PlayMode, readInt (StateIds::PlayMode, 0, 0, 1), nullptr);
    const int defaultLayerMode = juce::jlimit (0, 4, (int) prefTree.getProperty (StateIds::DefaultLayerMode, 0));
    padTree.setProperty (StateIds::LayerMode, readInt (StateIds::LayerMode, defaultLayerMode, 0, 4), nullptr);
    // Limited by the layers the pad has now, so a caller has to put the new layers in place first,
    // as the kit load and the paste both do.
    padTree.setProperty (StateIds::LayerIndex, readInt (StateIds::LayerIndex, -1, -1, juce::jmax (-1, (int) layers.size() - 1)), nullptr);
    padTree.setProperty (StateIds::Cut, readInt (StateIds::Cut, 0, 0, 16), nullptr);
    padTree.setProperty (StateIds::CutBy, readInt (StateIds::CutBy, 0, 0, 16), nullptr);
    padTree.setProperty (StateIds::Trigger, readInt (StateIds::Trigger, 0, 0, 64), nullptr);
    padTree.setProperty (StateIds::WaveShaperType, readInt (StateIds::WaveShaperType, 0, 0, 64), nullptr);
    padTree.setProperty (StateIds::FilterMode, readInt (StateIds::FilterMode, 0, 0, 11), nullptr);
    padTree.setProperty (StateIds::TransientCliperType, readInt (StateIds::TransientCliperType, 0, 0, 64), nullptr);
    padTree.setProperty (StateIds::VelocityCurveIsOn, readBool (StateIds::VelocityCurveIsOn), nullptr);
    const float curve = (float) source.getProperty (StateIds::VelocityCurve, 0.0);
    padTree.setProperty (StateIds::VelocityCurve, std::isfinite (curve) ? juce::jlimit (-1.0f, 1.0f, curve) : 0.0f, nullptr);
    // A paste passes false, and the target pad keeps its own output.
    if (readOutput)
        padTree.setProperty (StateIds::Output, readInt (StateIds::Output, 0, 0, 20), nullptr);

    // Needed even though the tree's listener does the same: a property that keeps its value sends
    // no message, and layers that have just been added would miss the modes.
    applyModesToAllLayers();
}

bool PadController::applyLoadedPadTree (const juce::ValueTree& stored, bool restoringState,
                                        std::vector<std::unique_ptr<LoadedSound>>& loadedSounds)
{
    if (isBusy (true))
        return false;

    // New layers are built first, outside the list the audio thread reads. A stored layer
    // whose sample could not be loaded here keeps its tree and its place among the layers.
    std::vector<std::unique_ptr<LayerProcessor>> built;
    // Missing layers count towards the limit too, so that all of them still fit when the pad is
    // written again.
    std::vector<MissingLayer> missing;
    for (const auto& child : stored)
    {
        if ((int) (built.size() + missing.size()) >= maxLayers)
            break;
        if (! child.hasType (StateIds::Layer))
            continue;

        // The place among all stored layers, found or not. With A found, B missing and C found, B
        // is kept with position 1.
        const int position = (int) (built.size() + missing.size());
        auto keepReference = [&]
        {
            if (getTreeProperty (child, StateIds::SampleFile, {}).isNotEmpty()
                || getTreeProperty (child, StateIds::SampleFileAbsolute, {}).isNotEmpty())
            {
                // An own copy, so later changes of the stored tree do not reach it. A layer that
                // names no sample file at all is dropped instead.
                auto reference = child.createCopy();
                reference.setProperty (StateIds::sampleLoadIndex, -1, nullptr);
                missing.push_back ({ position, reference });
            }
        };

        const int loadIndex = (int) child.getProperty (StateIds::sampleLoadIndex, -1);
        if (loadIndex < 0)
        {
            keepReference();
            continue;
        }

        auto layer = createPreparedLayer();
        LayerLoadRequest request;
        request.storedLayer = child;
        request.soundIndex = loadIndex;
        request.midiNote = midiNote.load();
        request.midiChannel = midiChannel.load();
        if (! takeLoadedSound (*layer, request, loadedSounds))
        {
            keepReference();
            continue;
        }
        applySmoothingPreferences (layer->getLayerSound());
        built.push_back (std::move (layer));
    }

    // On refusal the pad keeps its old layers; the new ones are destroyed.
    if (! suspendForEdit())
        return false;

    std::vector<std::unique_ptr<LayerProcessor>> old;
    // The old layers are set aside and destroyed only after the new list has been published.
    old.swap (layers);
    for (auto& layer : built)
        layers.push_back (std::move (layer));
    publishLayers();
    old.clear();
    missingLayers = std::move (missing);

    // In a state restore the pad's parameters are left as they are; for a kit or pad file they are
    // read here, ahead of the stretch values that the layers refresh afterwards.
    if (! restoringState)
    {
        readParameters (stored);
        for (auto& layer : layers)
            layer->refreshStretchFromBeats();
    }

    readPadProperties (stored, true);
    readEqualiserState (stored);

    const int n = (int) layers.size();
    const double storedIndex = (double) stored.getProperty (StateIds::LayerIndex, -1);
    // Remembers the stored index as it was, with missing layers counted, for a pad that has no
    // playable layer. writePadTree writes it back, so the selection is not lost by a save without
    // the samples.
    missingActiveLayer = std::isfinite (storedIndex) ? (int) juce::jlimit (-1.0, (double) maxLayers - 1, storedIndex) : -1;
    if (n == 0)
    {
        setActiveLayerIndex (-1);
        // A pad whose samples are all missing here keeps the name it was stored with.
        if (missingLayers.empty())
            setAutoPadName ({});
    }
    else
    {
        // Limited in floating point before the conversion, so a huge stored number cannot
        // overflow. A stored 4 with two layers becomes 1.
        int e = std::isfinite (storedIndex) ? (int) juce::jlimit (-1.0, 1000.0, storedIndex) : -1;
        // A pad with layers always has a valid active layer.
        if (e < 0)
            e = 0;
        else if (e >= n)
            e = n - 1;
        setActiveLayerIndex (e);
    }
    selectedLayers.clear();

    resumeLayers (true);
    finishLayerEdit();
    return true;
}

void PadController::writePadTree (juce::ValueTree& result, bool padFile, bool withParameters)
{
    result = padTree.createCopy();
    // The layer children are built anew below from the live layers and the missing ones; the
    // properties of the tree are kept.
    result.removeAllChildren (nullptr);
    if (withParameters)
        writeParameters (result);
    writeEqualiserState (result);

    const auto kitFolder = settings.getLoadedKitFile().getParentDirectory();
    const bool haveKit = settings.getLoadedKitFile() != juce::File();

    // Layers whose samples were missing at the last load go back in at their places (as far
    // as the layer count allows), marked by a negative "sampleLoadIndex" for the file writers.
    const int room = maxLayers - (int) layers.size();
    const int active = activeLayer.load();
    size_t nextMissing = 0;
    // Puts missing layers back in front of the next live one. With A and C present and B missing
    // at 1: at A no child is written yet, so B waits; at C one child exists, B goes in first and C
    // lands at 2. The limit `room` keeps the total within maxLayers.
    auto writeMissingUpTo = [&] (int position)
    {
        while (nextMissing < missingLayers.size() && (int) nextMissing < room
               && missingLayers[nextMissing].position <= position)
            result.appendChild (missingLayers[nextMissing++].stored.createCopy(), nullptr);
    };

    if (layers.empty() && ! missingLayers.empty())
        result.setProperty (StateIds::LayerIndex, missingActiveLayer, nullptr);

    for (size_t i = 0; i < layers.size(); ++i)
    {
        auto& layer = layers[i];
        writeMissingUpTo (result.getNumChildren());
        // The index has to count the missing layers already written: in the example above, an
        // active C has index 1 on the pad but is stored as 2.
        if ((int) i == active && ! missingLayers.empty())
            result.setProperty (StateIds::LayerIndex, result.getNumChildren(), nullptr);

        // Refreshing the stored envelope and beat count and recording where the sample is
        // stored are no edits of the layer: it must not report them to the host as changes.
        const bool wasReactive = layer->treeReactive;
        layer->treeReactive = false;
        auto state = layer->getStateTree (true);
        const auto absolutePath = getTreeProperty (state, StateIds::SampleFileAbsolute, {});
        const juce::File sampleFile (absolutePath);
        const bool hasFile = absolutePath.isNotEmpty() && juce::File::isAbsolutePath (absolutePath);

        juce::String relative;
        // Relative to the kit's folder once a kit is loaded, so that kit and samples can be moved
        // together. Without a kit there is no folder to start from and the full path is used.
        if (hasFile)
            relative = haveKit ? sampleFile.getRelativePathFrom (kitFolder) : sampleFile.getFullPathName();

        auto child = state.createCopy();
        // For a pad file the path goes into the copy alone and the live layer keeps its own. In
        // the other case the live tree is updated as well, and the copy is taken again after that.
        if (! padFile)
        {
            if (hasFile)
            {
                state.setProperty (StateIds::SampleFile, StoredPath::withForwardSlashes (relative), nullptr);
                state.setProperty (StateIds::SampleFileAbsolute, StoredPath::of (sampleFile), nullptr);
            }
            child = state.createCopy();
        }
        else if (hasFile)
        {
            child.setProperty (StateIds::SampleFile, relative, nullptr);
        }
        // The mark is kept for missing layers; one that is present must not carry an old value
        // into the file.
        child.removeProperty (StateIds::sampleLoadIndex, nullptr);

        layer->treeReactive = wasReactive;

        layer->writeParametersToTree (child);
        result.appendChild (child, nullptr);
    }

    // Whatever was missing behind the last live layer follows here.
    writeMissingUpTo (maxLayers);
}

void PadController::setPadName (const juce::String& name)
{
    padTree.setProperty (StateIds::PadName, name, nullptr);
    // From now on setAutoPadName leaves the name alone, until a reset clears the mark.
    padTree.setProperty (StateIds::IsCustomName, true, nullptr);
}

juce::String PadController::getPadName() const
{
    return getTreeProperty (padTree, StateIds::PadName, {});
}

void PadController::setAutoPadName (const juce::String& sampleFilePath)
{
    if ((bool) padTree.getProperty (StateIds::IsCustomName, false))
        return;

    // The part after the last separator (either kind: names of files saved on other systems
    // arrive with theirs), up to its last full stop.
    auto name = sampleFilePath.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    // "Kits/Kick 01.v2.wav" gives "Kick 01.v2". A name without a separator or a full stop passes
    // unchanged, and an empty path empties the pad's name.
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    padTree.setProperty (StateIds::PadName, name, nullptr);
}

//==============================================================================
// The pad clipboard

void PadController::writeClipboardTree (PadClipboardEntry* entry, bool move)
{
    if (entry == nullptr)
        return;

    writeParameters (entry->parameters);
    entry->padTree = padTree.createCopy();
    writeEqualiserState (entry->padTree);
    entry->velocity = noteOnVelocity.load();
    entry->roundRobinPosition = roundRobinCounter.load();
    entry->lastRandomLayer = lastRandomLayer;
    entry->flashCountdown = flashCountdown.load();
    // Emptied before the move is tried, so a refused move returns an entry without layers, and the
    // pad still has them.
    entry->layers.clear();

    if (move)
    {
        if (isBusy (true))
            return;
        if (! suspendForEdit())
            return;

        for (auto& layer : layers)
            layer->getSynth().stopAllVoices (false);
        // Hands over the layer objects themselves; the pad is left with the entry's empty list,
        // which is published before it resumes.
        entry->layers.swap (layers);
        publishLayers();
        resumeLayers (true);
        // resetPad asks isBusy and would refuse as long as this edit still counted as running.
        busy = false;
        resetPad();
        return;
    }

    entry->layers = makeLayerCopies (false);
}

std::vector<std::unique_ptr<LayerProcessor>> PadController::makeLayerCopies (bool selectedOnly)
{
    // Copying reads the selection; it never changes what the user has selected.
    const auto selection = selectedLayers;
    copyLayersToSliceInfos (selectedOnly);
    selectedLayers = selection;
    std::vector<std::unique_ptr<LayerProcessor>> copies;
    for (auto& record : layerSlices)
    {
        // A layer that cannot be rebuilt is left out, so the result may be shorter than the pad's
        // list. Callers that need a whole pad have to compare the counts.
        auto layer = createPreparedLayer();
        if (buildLayerFromRecord (*layer, record))
            copies.push_back (std::move (layer));
    }
    // The list was used as a working store here; whatever an earlier copyLayersToSliceInfos had
    // put there is gone.
    layerSlices.clear();
    return copies;
}

bool PadController::readClipboardTree (PadClipboardEntry* entry)
{
    if (entry == nullptr || isBusy (false))
        return false;

    blockAndRelease();
    busy = true;
    // Keeps parameterChanged quiet while the entry's values are set. It has to be cleared on the
    // refusal path as well as at the end.
    applyingPaste = true;

    if (! takeFromAudioThread())
    {
        applyingPaste = false;
        refuseEdit();
        return false;
    }

    readParameters (entry->parameters);
    std::vector<std::unique_ptr<LayerProcessor>> old;
    old.swap (layers);
    // Taking a layer leaves a null pointer in the entry, so an entry can be pasted once. Layers
    // past the limit stay with the entry.
    for (auto& layer : entry->layers)
        if (layer != nullptr && (int) layers.size() < maxLayers)
            layers.push_back (std::move (layer));
    publishLayers();
    old.clear();
    missingLayers.clear();   // the pasted pad is a copy of the other pad's layers

    readPadProperties (entry->padTree, false);
    readEqualiserState (entry->padTree);
    noteOnVelocity.store (entry->velocity);
    roundRobinCounter.store (entry->roundRobinPosition);
    lastRandomLayer = entry->lastRandomLayer;
    flashCountdown.store (entry->flashCountdown);

    // The layers were bound to the pad they were copied from. Channel, note and parameter binding
    // are moved to this pad before it resumes; otherwise they would go on following the other
    // pad's controls.
    const auto binding = makePadBinding();
    for (auto& layer : layers)
    {
        if (auto* sound = layer->getLayerSound())
        {
            sound->setMidiChannel (midiChannel.load());
            sound->setMidiNote (midiNote.load());
            applySmoothingPreferences (sound);
            sound->bindPadParameters (binding);
        }
        applyPadModesToLayer (layer.get());
    }

    // The pasted active layer, within the pasted list.
    const int n = (int) layers.size();
    // Every pad with layers ends up with an active one: a stored -1 becomes 0, and 5 with three
    // layers becomes 2.
    const int pasted = (int) entry->padTree.getProperty (StateIds::LayerIndex, -1);
    setActiveLayerIndex (n == 0 ? -1 : juce::jlimit (0, n - 1, pasted));

    resumeLayers (true);
    applyingPaste = false;
    finishLayerEdit();
    return true;
}

void PadController::removeChangeListenerFromLayers (juce::ChangeListener* first, juce::ChangeListener* second)
{
    // Both listeners are required: if one is null, neither is removed.
    if (first == nullptr || second == nullptr)
        return;

    for (auto& layer : layers)
    {
        if (layer != nullptr)
        {
            layer->getWaveform().removeChangeListener (first);
            layer->getWaveform().removeChangeListener (second);
        }
    }
}
