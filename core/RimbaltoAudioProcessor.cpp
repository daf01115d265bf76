#include "core/RimbaltoAudioProcessor.h"
#include "core/StoredPath.h"
#include "core/PromptThreadStop.h"
#include "core/BlockOps.h"
#include "core/HandOverInterval.h"
#include "core/HostMidiTally.h"
#include "core/ValueTreeStreamCheck.h"
#include "gui/browser/SamplePreviewSource.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"
#include "midi/SequencerProcessor.h"
#include "mixer/HostOutputRouter.h"
#include "files/SampleFormats.h"

juce::String getTreeProperty (const juce::ValueTree& tree, const juce::Identifier& key, juce::String defaultText)
{
    return tree.getProperty (key, juce::var (defaultText)).toString();
}

juce::AudioProcessor::BusesProperties RimbaltoAudioProcessor::createBusesProperties()
{
    BusesProperties buses;
    if (isStandalone())
    {
        buses = buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
        return buses;
    }

    for (int i = 1; i <= numHostOutputBuses; ++i)
        buses = buses.withOutput ("Output " + juce::String (i).paddedLeft ('0', 2), juce::AudioChannelSet::stereo(), true);
    return buses;
}

RimbaltoAudioProcessor::RimbaltoAudioProcessor()
    : juce::AudioProcessor (createBusesProperties()),
      appState (settings.getAppState()),
      prefTree (settings.getPrefTree()),
      dataManager (*this, settings.getAppState()),
      mainApvts (&dataManager.apvts),
      padRecords (dataManager.padStepValues.data()),
      skinManager (*this),
      lookAndFeel (settings.getAppState(), skinManager),
      masterSendsManager (*this),
      slicerProcessor (*this),
      padsManager (*this),
      midiManager (*this),
      loadSaveManager (*this)
{
    SampleFormats::registerAll (formatManager);
    scratchBuffer = std::make_unique<juce::AudioBuffer<float>> (2, 1024);
    readPreviewOutputBus();

    appState.addListener (this);
    prefTree.addListener (this);

    const auto& hostParameters = getParameters();
    numListenedParameters = hostParameters.size();
    lastParameterValues = std::make_unique<std::atomic<float>[]> ((size_t) numListenedParameters);
    for (int i = 0; i < numListenedParameters; ++i)
    {
        lastParameterValues[(size_t) i].store (hostParameters.getUnchecked (i)->getValue());
        hostParameters.getUnchecked (i)->addListener (this);
    }

    globalVolume = dynamic_cast<juce::AudioParameterFloat*> (mainApvts->getParameter ("GlobalVolume"));
    jassert (globalVolume != nullptr);

    seqSync = midiManager.getSequencerParameter ("SeqSync");
    seqPlayManual = midiManager.getSequencerParameter ("SeqPlayManual");
    seqBpmManual = midiManager.getSequencerParameter ("SeqBpmManual");

    masterGain.setRampDurationSeconds (0.005);

    // The pads are built after the slicer: hand them over now, and take them back before they go.
    slicerProcessor.setPadTarget (&padsManager.slicerTarget);

    // Building the instance is no edit of the project: what the managers reported as hidden
    // changes while they set up (the default trigger map and its pattern rows) never nudges the
    // host nor marks the kit as changed.
    appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);

    midiManager.getCcMapTree().addListener (this);
    midiManager.getTriggerMapsTree().addListener (this);

    // A state that had to wait for another load comes back through the processor's own
    // restore, maps, variables and parameters first.
    loadSaveManager.setDeferredRestoreHandler ([this] (const juce::ValueTree& state) { restoreOnMessageThread (state); });

    // A host may ask for the state before anything changed.
    stopTimer();
    storeFirstSnapshot();

    // Host threads take weak references to hand work to the message thread; the reference's
    // shared part is made here, so that they only ever read it.
    const juce::WeakReference<RimbaltoAudioProcessor> firstReference (this);

    HostMidiTally::open (this);

    // Built: the message thread may run again (see lifetimeLock).
    lifetimeLock.reset();
}

RimbaltoAudioProcessor::~RimbaltoAudioProcessor()
{
    // Held until the last member is destroyed (see lifetimeLock).
    lifetimeLock.emplace();
    stopTimer();
    HostMidiTally::close (this);
    loadSaveManager.setDeferredRestoreHandler (nullptr);

    slicerProcessor.setPadTarget (nullptr);

    for (auto* parameter : getParameters())
        parameter->removeListener (this);

    midiManager.getTriggerMapsTree().removeListener (this);
    midiManager.getCcMapTree().removeListener (this);
    prefTree.removeListener (this);
    appState.removeListener (this);
    scratchBuffer.reset();

    // The thumbnail cache's thread has nothing left to do once the editor is gone; ended here
    // it is not waited for at JUCE's pace when the cache goes.
    PromptThreadStop::stop (thumbnailCache.getTimeSliceThread(), 2000);
}

bool RimbaltoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (isStandalone())
        return ! layouts.outputBuses.isEmpty() && layouts.outputBuses.getReference (0) == juce::AudioChannelSet::stereo();

    for (auto& set : layouts.inputBuses)
        if (set != juce::AudioChannelSet::stereo())
            return false;
    for (auto& set : layouts.outputBuses)
        if (set != juce::AudioChannelSet::stereo())
            return false;
    return true;
}

void RimbaltoAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Hosts prepare from threads of their own (Ardour from its real-time thread, as it sets the
    // plug-in active or changes its buses), and this never waits for the message thread: the
    // whole engine is prepared here, on the calling thread, so the host's next block plays at the
    // new rate and size. What the message thread shares is handed over: a pad prepares its
    // layers from inside the pad, as the audio side enters it (one that an edit holds stays
    // silent until the message thread has prepared it), and the equaliser curves and the
    // browser's preview follow on the message thread (finishPreparation).
    currentSampleRate = sampleRate;
    currentBlockSize = maximumBlockSize;
    // Here, not when the message thread prepares the preview: the host's next block may come first.
    previewPreparedAgain.store (true);
    midiCopy.ensureSize (8192);
    chunkMidi.ensureSize (8192);
    chunkMidiOut.ensureSize (8192);
    chunkBuffer.setSize (juce::jmax (2, getTotalNumOutputChannels(), getTotalNumInputChannels()),
                         juce::jmax (1, maximumBlockSize));

    if (scratchBuffer->getNumSamples() != maximumBlockSize)
        scratchBuffer->setSize (2, juce::jmax (1, maximumBlockSize));

    if (sampleRate > 0.0)
    {
        // dsp::Gain keeps its ramp length in seconds and sets the step count from the rate.
        masterGain.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 });
        masterGain.setGainDecibels (globalVolume->get());
        masterGain.reset();
    }

    prepareEngine (sampleRate, maximumBlockSize);

    const auto request = ++engineRequests;
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        finishPreparation (request);
    }
    else
    {
        juce::WeakReference<RimbaltoAudioProcessor> weakThis (this);
        juce::MessageManager::callAsync ([weakThis, request]
        {
            if (auto* processor = weakThis.get())
                processor->finishPreparation (request);
        });
    }
}

void RimbaltoAudioProcessor::prepareEngine (double sampleRate, int maximumBlockSize)
{
    // Blocks keep out of the managers while they change (a real-time block is silent, an offline
    // one waits): every wrapper holds the callback lock around a block, so once the flag is set
    // under it no block is inside them. A host that prepares runs no block meanwhile anyway.
    {
        const juce::ScopedLock blockLock (getCallbackLock());
        enginePreparing.store (true);
    }

    slicerProcessor.prepareToPlay (sampleRate, maximumBlockSize);
    midiManager.prepareToPlay (sampleRate, maximumBlockSize);
    padsManager.prepareToPlay (sampleRate, maximumBlockSize);
    masterSendsManager.prepareToPlay (sampleRate, maximumBlockSize);

    engineSampleRate.store (sampleRate);
    engineBlockSize.store (juce::jmax (1, maximumBlockSize));
    enginePreparing.store (false);
}

void RimbaltoAudioProcessor::finishPreparation (juce::uint32 request)
{
    // A later preparation is on its way: it finishes for the host's latest figures.
    if (request != engineRequests.load())
        return;

    if (auto* source = previewSource.load())
        source->prepareToPlay (engineBlockSize.load(), engineSampleRate.load());

    if (padsManager.finishPreparation())
        return;

    // A pad that an edit holds: once more as soon as the edit can be over.
    juce::WeakReference<RimbaltoAudioProcessor> weakThis (this);
    juce::Timer::callAfterDelay (engineHandOverIntervalMs, [weakThis, request]
    {
        if (auto* processor = weakThis.get())
            processor->finishPreparation (request);
    });
}

void RimbaltoAudioProcessor::processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& hostMidi)
{
    juce::ScopedNoDenormals noDenormals;
    if (isNonRealtime())
        HostMidiTally::add (this, hostMidi.getNumEvents());
    waitForLoadWhenRenderingOffline();

    // A kit load holds the pads, or another thread prepares the engine right now (an offline
    // block only gets here when its wait gave up).
    if (loadSuspended.load() || enginePreparing.load())
    {
        block.clear();
        return;
    }

    if (currentBlockSize > 0 && block.getNumSamples() > currentBlockSize)
        renderInChunks (block, hostMidi, currentBlockSize);
    else
        renderBlock (block, hostMidi, getPlayHead());
}

void RimbaltoAudioProcessor::waitForLoadWhenRenderingOffline() noexcept
{
    // Hosts export right after opening a project: an offline render waits for the restored
    // kit (or any kit load) still decoding, so that it holds the first notes. Real-time
    // processing never waits, nor does a host rendering on the message thread, which the
    // load needs to finish.
    if (! isNonRealtime() || ! isLoadPending() || juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A load that does not end in time may be waiting for the host itself (a notification the
    // host handles only between blocks): the render goes on, and does not wait again for the
    // same restore.
    const auto request = restoreRequests.load();
    if (request == abandonedWaitRequest.load())
        return;

    // The plug-in wrappers hold the callback lock around every block, and a load suspends
    // processing under that lock as it starts and ends: the wait lets go of it.
    std::optional<juce::ScopedUnlock> callbackUnlock;
    if (wrapperType != wrapperType_Undefined)
        callbackUnlock.emplace (getCallbackLock());

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxOfflineLoadWaitMs;
    juce::AudioBuffer<float> noOutput;
    juce::MidiBuffer noMidi;
    while (isLoadPending() && juce::Time::getMillisecondCounter() < deadline)
    {
        // Meanwhile the audio side is out of every pad: the load takes pads over without a
        // fade, and a take-over that already asked for one is answered here. Not while another
        // thread prepares the engine: it raises its flag under the callback lock and then
        // resizes the pads' buffers, so the pads are left alone until it is done.
        {
            const juce::ScopedLock blockLock (getCallbackLock());
            if (! enginePreparing.load())
            {
                settings.audioWasRunning.store (0);
                for (auto& pad : padsManager.pads)
                    pad->process (noOutput, noMidi, false);
            }
        }
        juce::Thread::sleep (2);
    }

    if (isLoadPending())
        abandonedWaitRequest.store (request);
}

void RimbaltoAudioProcessor::suspendForLoad (bool shouldSuspend)
{
    // Under the callback lock, which every wrapper holds around a block (and an offline wait
    // lets go of): once this returns, no block is inside the pads.
    const juce::ScopedLock blockLock (getCallbackLock());
    loadSuspended.store (shouldSuspend);
}

void RimbaltoAudioProcessor::settleRestoreIfDone()
{
    // Settled once the restore that began last is the one the host asked for last, and no
    // load runs for it or waits to run.
    if (! kitLoading.load() && ! loadSaveManager.hasPendingRestore() && restoresBegun == restoreRequests.load())
        restoresSettled.store (restoresBegun);
}

// Some hosts (VST2 hosts, some audio devices) pass a block longer than the size they prepared.
// Every part of the engine is sized for the prepared size, so such a block is rendered as
// consecutive blocks of that size, each with the MIDI of its own span and the play head moved
// to its start: it sounds exactly as the same audio passed in prepared-size blocks.
void RimbaltoAudioProcessor::renderInChunks (juce::AudioBuffer<float>& block, juce::MidiBuffer& hostMidi, int chunkSize)
{
    const int numSamples = block.getNumSamples();
    const int numChannels = juce::jmin (block.getNumChannels(), chunkBuffer.getNumChannels());
    const bool hostHasPlayHead = chunkPlayHead.capture (getPlayHead(), currentSampleRate);
    const bool midiOut = settings.outputMidi.load();
    chunkMidiOut.clear();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int length = juce::jmin (chunkSize, numSamples - start);
        chunkBuffer.setSize (numChannels, length, false, false, true);
        chunkMidi.clear();
        chunkMidi.addEvents (hostMidi, start, length, -start);
        chunkPlayHead.setOffset (start);

        renderBlock (chunkBuffer, chunkMidi, hostHasPlayHead ? &chunkPlayHead : nullptr);

        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, start, chunkBuffer, ch, 0, length);
        if (midiOut)
            chunkMidiOut.addEvents (chunkMidi, 0, length, start);
    }

    for (int ch = numChannels; ch < block.getNumChannels(); ++ch)
        block.clear (ch, 0, numSamples);

    // With "OutputMidi" on, the host gets the block's MIDI with the generated notes, as from a
    // single block; otherwise its MIDI is left as it came in.
    if (midiOut)
    {
        hostMidi.clear();
        hostMidi.addEvents (chunkMidiOut, 0, -1, 0);
    }
}

void RimbaltoAudioProcessor::renderBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& hostMidi,
                                          juce::AudioPlayHead* playHead)
{
    const int numSamples = block.getNumSamples();

    // Set again only once the settings' watch has taken it: a fenced store in every block
    // would tell it nothing more.
    if (! settings.audioBlockSeen.load (std::memory_order_relaxed))
        settings.audioBlockSeen.store (true);
    settings.velocityTable.trySwapPendingTable();

    // Transport: follow the host only in the plug-in with "SeqSync" on.
    const float syncValue = seqSync != nullptr ? seqSync->load() : 0.0f;
    const bool syncOff = isStandalone() || ! (syncValue >= 0.5f);
    const double bpmManual = seqBpmManual != nullptr ? (double) seqBpmManual->load() : 120.0;
    bool hostPlaying = false;

    if (playHead != nullptr)
    {
        if (auto position = playHead->getPosition())
        {
            storeHostTempo (position->getBpm().orFallback (bpmManual));
            hostPlaying = position->getIsPlaying();
        }
    }

    bool playing = false;
    juce::AudioPlayHead* followedPlayHead = nullptr;
    if (! syncOff)
    {
        playing = hostPlaying;
        followedPlayHead = playHead;
    }
    else
    {
        storeHostTempo (bpmManual);
        playing = seqPlayManual != nullptr && seqPlayManual->load() >= 0.5f;
    }

    // Without "OutputMidi" the host's MIDI leaves the plug-in exactly as it came in.
    juce::MidiBuffer* midi = &hostMidi;
    if (! settings.outputMidi.load())
    {
        midiCopy.clear();
        midiCopy.addEvents (hostMidi, 0, numSamples, 0);
        midi = &midiCopy;
    }

    padsManager.collectSilencedPads (midiManager.getSilencedPads());
    midiManager.process (block, *midi, followedPlayHead, hostPlaying);

    block.clear();
    masterSendsManager.clearBuffers();
    padsManager.process (block, *midi, playing);
    processSlicerBus (block, *midi);
    masterSendsManager.process (block, followedPlayHead, bpmManual);
    renderPreviewSource (block);
    applyMasterGain (block);
}

void RimbaltoAudioProcessor::processSlicerBus (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) noexcept
{
    // Only into a bus whose two channels the host's block holds: the bus layout alone would
    // name channels past the block's end (getBusBuffer does not look at the block).
    float* channels[2] {};
    if (! HostOutputRouter (*this, isStandalone()).getStereoPair (block, slicerProcessor.getOutputBus(), channels[0], channels[1]))
        return;

    juce::AudioBuffer<float> busBuffer (channels, 2, block.getNumSamples());
    slicerProcessor.processBlock (busBuffer, midi);
}

void RimbaltoAudioProcessor::storeHostTempo (double bpm) noexcept
{
    // Stored when it moved: the settings' poll reads it, ordered with nothing else.
    if (settings.hostTempo.load (std::memory_order_relaxed) != bpm)
        settings.hostTempo.store (bpm, std::memory_order_relaxed);
}

void RimbaltoAudioProcessor::renderPreviewSource (juce::AudioBuffer<float>& block) noexcept
{
    // With no source attached (most blocks) nothing is read that a clear could take away,
    // so the fenced hand-over is left out.
    if (previewSource.load (std::memory_order_relaxed) == nullptr)
        return;

    // Raised before the pointer is read and lowered after the last call into the source, so
    // clearPreviewSource knows when no call can still reach a detached source.
    previewInUse.store (true);
    renderAttachedPreview (block);
    previewInUse.store (false);
}

void RimbaltoAudioProcessor::renderAttachedPreview (juce::AudioBuffer<float>& block) noexcept
{
    auto* source = previewSource.load();
    if (source == nullptr)
        return;
    if (previewPreparedAgain.exchange (false))
        source->dropPendingFade();

    const int bus = isStandalone() ? 0 : juce::jlimit (0, numHostOutputBuses - 1, previewOutputBus.load());
    float* target[2] {};
    if (! HostOutputRouter (*this, isStandalone()).getStereoPair (block, bus, target[0], target[1]))
        return;

    // One call both checks and renders: what the source plays may go away between two calls.
    const int numSamples = juce::jmin (block.getNumSamples(), scratchBuffer->getNumSamples());
    juce::AudioBuffer<float> view (scratchBuffer->getArrayOfWritePointers(), 2, numSamples);
    if (! source->renderPreview (view))
        return;

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::add (target[ch], view.getReadPointer (ch), numSamples);
}

void RimbaltoAudioProcessor::clipOutput (float* samples, int numSamples) noexcept
{
    // A sample that is no finite number (a filter that blew up) leaves as silence: clipping
    // alone would turn it into a full-scale constant.
    BlockOps::clipFinite (samples, outputClipLevel, numSamples);
}

void RimbaltoAudioProcessor::applyMasterGain (juce::AudioBuffer<float>& block) noexcept
{
    const float volumeDb = globalVolume->get();
    masterGain.setGainLinear (volumeDb <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (volumeDb, -100.0f));

    if (block.getNumSamples() > 0 && block.getNumChannels() > 0)
    {
        if (masterGain.isSmoothing())
        {
            juce::dsp::AudioBlock<float> audio (block);
            masterGain.process (juce::dsp::ProcessContextReplacing<float> (audio));
        }
        else if (const float gain = masterGain.getGainLinear(); gain != 1.0f)
        {
            // A gain that holds still multiplies every sample by the same value, as the
            // smoother's per-sample list would; at unity that changes nothing at all.
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                BlockOps::multiply (block.getWritePointer (ch), gain, block.getNumSamples());
        }
    }

    // Clip every output bus something is routed to; the others are left as they are.
    std::uint32_t usedBuses = 1u;
    for (int pad = 0; pad < PadsManager::numPads; ++pad)
    {
        const int output = padsManager.getPadOutput (pad);
        if (output >= 5 && output <= 20)
            usedBuses |= 1u << (output - 5);
    }
    for (int bus = 1; bus <= 4; ++bus)
    {
        const int output = masterSendsManager.getBusOutput (bus);
        if (output >= 1 && output <= 16)
            usedBuses |= 1u << (output - 1);
    }
    const int previewBus = isStandalone() ? 0 : juce::jlimit (0, numHostOutputBuses - 1, previewOutputBus.load());
    usedBuses |= 1u << previewBus;
    const int slicerBus = slicerProcessor.getOutputBus();
    if (slicerBus >= 0 && slicerBus < numHostOutputBuses)
        usedBuses |= 1u << slicerBus;

    const int numBuses = juce::jmin (getBusCount (false), numHostOutputBuses);
    for (int bus = 0; bus < numBuses; ++bus)
    {
        if ((usedBuses & (1u << bus)) == 0)
            continue;
        const int firstChannel = getChannelIndexInProcessBlockBuffer (false, bus, 0);
        const int numChannels = getChannelCountOfBus (false, bus);
        for (int ch = firstChannel; ch < juce::jmin (firstChannel + numChannels, block.getNumChannels()); ++ch)
            clipOutput (block.getWritePointer (ch), block.getNumSamples());
    }
}

void RimbaltoAudioProcessor::setPreviewSource (SamplePreviewSource* source)
{
    if (source != nullptr)
        source->prepareToPlay (engineBlockSize.load() > 0 ? engineBlockSize.load() : 1024,
                               engineSampleRate.load() > 0.0 ? engineSampleRate.load() : 44100.0);
    previewSource.store (source);
}

void RimbaltoAudioProcessor::clearPreviewSource()
{
    previewSource.store (nullptr);
    // A block that read the pointer before it was cleared may still be inside the source; its
    // owner deletes the source right after this returns. A preview render is short.
    while (previewInUse.load())
        juce::Thread::yield();
}

void RimbaltoAudioProcessor::readPreviewOutputBus()
{
    previewOutputBus.store (isStandalone() ? 0 : (int) prefTree.getProperty (StateIds::BrowserOutput, 0));
}

void RimbaltoAudioProcessor::routePadGroupToOutputs (int group)
{
    if (! juce::isPositiveAndBelow (group, 4))
        return;

    for (int j = 0; j < 16; ++j)
        if (auto* pad = padsManager.getPad (group * 16 + j))
            pad->getPadTree().setProperty (StateIds::Output, j + 5, nullptr);
}

namespace
{
    // Set while a restore sets the host parameters on its thread: a restore is no edit.
    thread_local bool applyingRestoredParameters = false;

    constexpr int stateVersion = 2000;
    const char* const problemWithStateText = "Problem with saved state!";


    // "AppState" keys that the host state carries ("StateVars"), that report a change of the
    // instrument's content, or that the stored content follows (a layer's beat count follows
    // the tempo); their changes refresh the host's snapshot.
    bool changesHostState (const juce::Identifier& key)
    {
        for (auto* stateKey : { &StateIds::stateHiddenParamChanged, &StateIds::stateKitChanged, &StateIds::ProjectDir,
                                &StateIds::LastUsedDirLoad, &StateIds::LastUsedDirSave, &StateIds::guiSizeHeight,
                                &StateIds::guiActiveSkin, &StateIds::guiActivePattern, &StateIds::loadedDrumKitName,
                                &StateIds::stateHostBpm })
            if (key == *stateKey)
                return true;
        return false;
    }
}

void RimbaltoAudioProcessor::parameterValueChanged (int parameterIndex, float newValue)
{
    if (juce::isPositiveAndBelow (parameterIndex, numListenedParameters)
        && lastParameterValues[(size_t) parameterIndex].exchange (newValue) == newValue)
        return;

    if (! kitLoading.load() && ! applyingRestoredParameters)
        settings.kitChanged.exchange (true);
}

void RimbaltoAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::stateKitLoading)
    {
        const bool loading = (bool) tree.getProperty (StateIds::stateKitLoading, false);
        kitLoading.exchange (loading);
        if (loading)
        {
            runningLoadIsRestore = loadSaveManager.isRestoringState();
            beginKitLoad (isRestoreRunning());
        }
        else
        {
            endKitLoad();
            if (! runningLoadIsRestore)
                loadedOverRestore.store (true);
        }
        if (! loading)
        {
            markStateChanged();   // the host's snapshot follows what was loaded
            settleRestoreIfDone();
        }
    }
    else if (tree == appState && changesHostState (property))
        markStateChanged();
    else if (tree == prefTree && property == StateIds::BrowserOutput)
        readPreviewOutputBus();
    else if (isInHostMaps (tree))
        markStateChanged();
}

bool RimbaltoAudioProcessor::isInHostMaps (const juce::ValueTree& tree)
{
    // A learnt CC or note changes a map without any other sign of an edit.
    for (auto* maps : { &midiManager.getCcMapTree(), &midiManager.getTriggerMapsTree() })
        if (tree == *maps || tree.isAChildOf (*maps))
            return true;
    return false;
}

void RimbaltoAudioProcessor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (isInHostMaps (parent))
        markStateChanged();
}

void RimbaltoAudioProcessor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (isInHostMaps (parent))
        markStateChanged();
}

juce::AudioProcessorEditor* RimbaltoAudioProcessor::createEditor()
{
    lookAndFeel.makeDefaultForText();
    return new RimbaltoAudioProcessorEditor (*this);
}

//==============================================================================
// Host state

void RimbaltoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Off the message thread the host gets the snapshot, with the parameters as they are now:
    // it never waits for the message thread (a host may hold that thread waiting for itself).
    // While a restore runs, the host gets the state being restored; while a pad move completes,
    // the state from before it (see refreshStateSnapshot).
    if (! juce::MessageManager::existsAndIsCurrentThread() || isRestoreRunning() || padsManager.isMoveInFlight())
    {
        stateSnapshot.write (destData, *mainApvts);
        return;
    }

    const auto generation = stateSnapshot.generation();
    const auto state = buildFullState();
    destData.reset();
    {
        juce::MemoryOutputStream stream (destData, false);
        state.writeToStream (stream);
    }
    stateSnapshot.storeBuiltStream (destData, generation);
}

void RimbaltoAudioProcessor::markStateChanged()
{
    if (! isTimerRunning())
        startTimer (snapshotDelayMs);
}

void RimbaltoAudioProcessor::timerCallback()
{
    stopTimer();
    refreshStateSnapshot();
}

void RimbaltoAudioProcessor::refreshStateSnapshot()
{
    // The snapshot holds the state being restored until its restore has ended.
    if (isRestoreRunning())
        return;
    // A pad move hands the pad order to the audio thread, which reorders the pads while it
    // runs; the state is never read from pads in the middle of that (a pad could be written
    // twice, or with another number's note): it is built once the move has completed.
    if (padsManager.isMoveInFlight())
    {
        startTimer (snapshotDelayMs);
        return;
    }

    const auto generation = stateSnapshot.generation();
    stateSnapshot.storeBuilt (buildFullState(), generation);
}

bool RimbaltoAudioProcessor::isRestoreRunning() const
{
    return restoresBegun != restoreRequests.load() || loadSaveManager.isRestoringState()
        || loadSaveManager.hasPendingRestore();
}

void RimbaltoAudioProcessor::storeFirstSnapshot()
{
    // An instance starts with every host parameter at its default, and those entries of the
    // state are the same for the whole process: they are written once and copied into each
    // new instance's snapshot instead of being built, settled and written again.
    for (auto* parameter : getParameters())
        if (parameter->getValue() != parameter->getDefaultValue())
            return refreshStateSnapshot();

    const auto generation = stateSnapshot.generation();
    const auto parameters = dataManager.defaultParameterStream();
    const auto state = buildFullState (false);

    juce::MemoryBlock stream;
    {
        juce::MemoryOutputStream out (stream, false);
        HostStateSnapshot::writeWithChildStream (state, StateIds::MainApvts, *parameters, out);
    }
    stateSnapshot.storeBuiltStream (stream, generation);
}

juce::ValueTree RimbaltoAudioProcessor::buildFullState (bool withParameters)
{
    // Built afresh each time and let go once written or stored: a kit's state tree is large,
    // and the snapshot keeps the state in its compact written form.
    juce::ValueTree state (StateIds::FullStateTree);
    writeStateChildren (state, withParameters);

    if (state.getNumChildren() == 0)
        return state;

    HostStateSnapshot::storeParameterValues (state.getChildWithName (StateIds::MainApvts), *mainApvts);

    auto customMap = midiManager.getTriggerMapsTree().getChild (2);
    if (customMap.isValid())
        state.appendChild (customMap.createCopy(), nullptr);
    state.appendChild (midiManager.getCcMapTree().createCopy(), nullptr);
    state.appendChild (createStateVars(), nullptr);
    return state;
}

void RimbaltoAudioProcessor::writeStateChildren (juce::ValueTree& state, bool withParameters)
{
    loadSaveManager.writeState (state, withParameters);
}

juce::ValueTree RimbaltoAudioProcessor::createStateVars()
{
    juce::ValueTree vars (StateIds::StateVars);
    vars.setProperty (StateIds::WorkingDirPath, StoredPath::withForwardSlashes (settings.getWorkingDirectory()), nullptr);
    vars.setProperty (StateIds::loadedDrumKitPath, StoredPath::of (settings.getLoadedKitFile()), nullptr);
    vars.setProperty (StateIds::ProjectDir, getTreeProperty (appState, StateIds::ProjectDir, {}), nullptr);
    vars.setProperty (StateIds::LastUsedDirLoad, getTreeProperty (appState, StateIds::LastUsedDirLoad, {}), nullptr);
    vars.setProperty (StateIds::LastUsedDirSave, getTreeProperty (appState, StateIds::LastUsedDirSave, {}), nullptr);
    vars.setProperty (StateIds::guiSizeHeight, (int) appState.getProperty (StateIds::guiSizeHeight, 0), nullptr);
    vars.setProperty (StateIds::guiActiveSkin, getTreeProperty (appState, StateIds::guiActiveSkin, {}), nullptr);
    vars.setProperty (StateIds::guiActivePattern, (int) appState.getProperty (StateIds::guiActivePattern, 0), nullptr);
    vars.setProperty (StateIds::ActiveTriggerMap,
                      getTreeProperty (midiManager.getTriggerMapsTree(), StateIds::ActiveTriggerMap, "0"), nullptr);
    vars.setProperty (StateIds::Version, stateVersion, nullptr);
    return vars;
}

bool RimbaltoAudioProcessor::isRestorableState (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes == 0 || ! ValueTreeStreamCheck::isReadable (data, sizeInBytes))
        return false;

    const auto restored = juce::ValueTree::readFromData (data, sizeInBytes);
    const auto stateVars = restored.getChildWithName (StateIds::StateVars);
    return restored.hasType (StateIds::FullStateTree)
        && stateVars.isValid()
        && (int) stateVars.getProperty (StateIds::Version, 0) == stateVersion;
}

void RimbaltoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    if (! ValueTreeStreamCheck::isReadable (data, (size_t) sizeInBytes))
        return;   // damaged or hostile bytes: keep the current state

    auto restored = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
    if (! restored.hasType (StateIds::FullStateTree))
        return;   // not a state of this instrument: keep the current one

    // A state of another version (or without its variables) changes nothing at all.
    const auto stateVars = restored.getChildWithName (StateIds::StateVars);
    if (! stateVars.isValid() || (int) stateVars.getProperty (StateIds::Version, 0) != stateVersion)
    {
        juce::WeakReference<RimbaltoAudioProcessor> weakThis (this);
        auto showProblem = [weakThis]
        {
            if (auto* processor = weakThis.get())
                processor->settings.showAlert (problemWithStateText, false, 0);
        };
        if (juce::MessageManager::existsAndIsCurrentThread())
            showProblem();
        else
            juce::MessageManager::callAsync (showProblem);
        return;
    }

    // The host reads its parameters back as soon as this returns (validators, undo, preset
    // recall): they are set here, on the host's thread, before anything else. The trees, maps
    // and samples follow on the message thread.
    loadedOverRestore.store (false);
    const auto parameters = restored.getChildWithName (StateIds::MainApvts);
    if (parameters.isValid())
    {
        const juce::ScopedValueSetter<bool> restoring (applyingRestoredParameters, true);
        const HostEditGate::ScopedRestore quietHost (*this);
        dataManager.applyStoredParameters (parameters);
    }

    const auto request = ++restoreRequests;
    stateSnapshot.storeRestored (restored);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        beginRestore (restored, request);
        return;
    }

    juce::WeakReference<RimbaltoAudioProcessor> weakThis (this);
    juce::MessageManager::callAsync ([weakThis, restored, request]
    {
        if (auto* processor = weakThis.get())
            processor->beginRestore (restored, request);
    });
}

void RimbaltoAudioProcessor::beginRestore (const juce::ValueTree& restored, juce::uint32 request)
{
    // A host that restores twice in a row gets the second state: the first is not loaded.
    if (request != restoreRequests.load())
        return;

    restoresBegun = request;
    restoreOnMessageThread (restored);
}

void RimbaltoAudioProcessor::restoreOnMessageThread (const juce::ValueTree& restored)
{
    // The host restores its own state: nothing set here, nor by the load it starts, is news to it.
    const HostEditGate::ScopedRestore quietHost (*this);
    auto stateVars = restored.getChildWithName (StateIds::StateVars);

    const int activeMap = getTreeProperty (stateVars, StateIds::ActiveTriggerMap, "0").getIntValue();
    midiManager.restoreTriggerMapState (restored.getChildWithName (StateIds::TriggerMap), activeMap);

    auto ccMap = restored.getChildWithName (StateIds::MidiCcMap);
    if (ccMap.isValid() && ccMap.getNumChildren() > 0)
        midiManager.setCcMapTree (ccMap, true);

    applyStateVars (stateVars);
    if (auto* sequencer = midiManager.getSequencer())
        sequencer->takeRestoredPattern();

    // Set on the host's thread already, and the host may have moved them since (automation
    // right after a restore, or a validator reading its values back): set again only for a
    // state that came after another load, which may have set parameters of its own meanwhile.
    auto parameters = restored.getChildWithName (StateIds::MainApvts);
    if (loadedOverRestore.exchange (false) && parameters.isValid())
    {
        const juce::ScopedValueSetter<bool> restoring (applyingRestoredParameters, true);
        dataManager.applyStoredParameters (parameters);
    }

    // The pads, mixer and sequencer come with the samples (a state arriving while another
    // load runs waits for it, then comes back here); the load leaves the host parameters alone.
    loadSaveManager.restoreState (settings.getLoadedKitFile(), restored, false);

    // A restore is not a change of the project: what the steps above reported as hidden
    // changes (trigger and CC maps, parameters, variables) never nudges the host. The load
    // that follows reports nothing while "stateKitLoading" is set.
    appState.setProperty (StateIds::stateHiddenParamChanged, false, nullptr);
    settleRestoreIfDone();
}

void RimbaltoAudioProcessor::applyStateVars (const juce::ValueTree& vars)
{
    settings.setWorkingDirectory (getTreeProperty (vars, StateIds::WorkingDirPath, {}));

    const juce::String kitPath = getTreeProperty (vars, StateIds::loadedDrumKitPath, {});
    const bool kitExists = kitPath.isNotEmpty() && juce::File::isAbsolutePath (kitPath) && juce::File (kitPath).existsAsFile();
    settings.setLoadedKitFile (kitExists ? juce::File (kitPath) : juce::File());

    appState.setProperty (StateIds::ProjectDir, getTreeProperty (vars, StateIds::ProjectDir, {}), nullptr);

    for (auto [key, forSave] : { std::pair<const juce::Identifier*, bool> { &StateIds::LastUsedDirLoad, false },
                                 std::pair<const juce::Identifier*, bool> { &StateIds::LastUsedDirSave, true } })
    {
        const juce::String dir = getTreeProperty (vars, *key, {});
        if (dir.isNotEmpty() && juce::File::isAbsolutePath (dir))
            settings.setLastUsedDirectory (juce::File (dir), forSave);
    }

    const int height = (int) vars.getProperty (StateIds::guiSizeHeight, 0);
    if (height > 374)
        appState.setProperty (StateIds::guiSizeHeight, juce::jmin (height, 10000), nullptr);

    const juce::String skin = getTreeProperty (vars, StateIds::guiActiveSkin, {});
    if (skin.isNotEmpty() && skin != getTreeProperty (appState, StateIds::guiActiveSkin, {}))
    {
        appState.setProperty (StateIds::guiActiveSkin, skin, nullptr);
        skinManager.setSkin (skin);
    }

    appState.setProperty (StateIds::guiActivePattern,
                          juce::jlimit (0, 15, (int) vars.getProperty (StateIds::guiActivePattern, 0)), nullptr);
}

std::optional<juce::String> RimbaltoAudioProcessor::getNameForMidiNoteNumber (int note, int)
{
    if (note == 11)
        return juce::String ("Seq MUTE");
    if (note >= 12 && note <= 27 && (bool) prefTree.getProperty (StateIds::ShowPatternNamesInHost, false))
        return "Pattern " + juce::String (note - 11);

    auto& maps = midiManager.getTriggerMapsTree();
    const auto activeMap = maps.getChild ((int) maps.getProperty (StateIds::ActiveTriggerMap, 0));
    for (const auto& entry : activeMap)
    {
        if (! entry.hasType (StateIds::Pad) || (int) entry.getProperty (StateIds::MidiNote, -1) != note)
            continue;
        const int padIndex = (int) entry.getProperty (StateIds::ID, 0);
        if (auto* pad = padsManager.getPad (padIndex))
            return pad->getPadName();
        return std::nullopt;
    }
    return std::nullopt;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RimbaltoAudioProcessor();
}
