/*
 * Runs the slicer: it loads one loop, has it cut and stretched by buffer jobs, plays it into a
 * stereo bus and hands its slices to the pads. A load goes from loadFile through the loader thread
 * to soundsLoadedAndProcessed, which installs the loop and requests an analysis. Every job follows
 * one path: requestBufferJob silences the readers, timerCallback waits for the end, and
 * onBufferProcessed applies length, range and markers. Parameter and tree changes enter that path
 * too, except while loadingOrResetting is set. The sound owns the audio, so the buffer processor's
 * pointers must be dropped or replaced along with it.
 */
#include "slicer/SlicerProcessor.h"
#include "core/HostEditGate.h"
#include "slicer/LoopTempo.h"
#include "core/RimbaltoAudioProcessor.h"

#include <algorithm>
#include <cmath>

int getIntProperty (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return (int) tree.getProperty (key, 0);
}

namespace
{
    // Preferences and their defaults when absent.
    float prefFloat (const juce::ValueTree& prefs, const juce::Identifier& key, float fallback)
    {
        return (float) (double) prefs.getProperty (key, fallback);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout SlicerProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;
    const auto number = DataManager::getAttributes (AttFuncType::Number);
    const auto time = DataManager::getAttributes (AttFuncType::Time);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { hfThresholdId, 1 }, "", Range (0.1f, 10.0f, 0.1f), 1.0f, number));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { minLengthId, 1 }, "", Range (0.05f, 0.5f, 0.001f), 0.06f, time));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { bpmId, 1 }, "", Range (60.0f, 240.0f, 0.01f), 120.0f, number));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { stretchIsOnId, 1 }, "", false));
    // The same limits of 0.25 to 4 stand in makeProcessingSettings and setStretchToBpm; change
    // them together.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { stretchRatioId, 1 }, "", Range (0.25f, 4.0f, 0.001f), 1.0f, number));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { attackId, 1 }, "", Range (0.0f, 0.003f, 0.00001f), 0.0f, time));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { decayId, 1 }, "", Range (0.0f, 0.045f, 0.00001f), 0.0f, time));
    return layout;
}

SlicerProcessor::SlicerProcessor (RimbaltoAudioProcessor& p)
    : ParameterTreeHost (BusesProperties()),
      parameters (*this, nullptr, StateIds::SlicerApvts, createParameterLayout()),
      synth (parameters),
      waveform (512, p.formatManager, p.thumbnailCache),
      processor (p),
      appState (p.getAppState()),
      prefTree (p.getPrefTree())
{
    sliceTree = juce::ValueTree (StateIds::Slicer);
    sliceTree.setProperty (StateIds::SampleFile, juce::String(), nullptr);
    sliceTree.setProperty (StateIds::SampleFileAbsolute, juce::String(), nullptr);
    sliceTree.setProperty (StateIds::SampleStartMarker, 0.0, nullptr);
    sliceTree.setProperty (StateIds::SampleEndMarker, 0.0, nullptr);
    sliceTree.setProperty (StateIds::StretchMode, 0, nullptr);
    sliceTree.setProperty (StateIds::SlicerMode, 0, nullptr);
    sliceTree.setProperty (StateIds::SlicerBpmSync, 0, nullptr);
    // Starts at 1, whereas getIntProperty would read an absent property as 0.
    sliceTree.setProperty (StateIds::SlicerBeatLengthMod, 1, nullptr);

    volume = prefFloat (prefTree, StateIds::SlicerVolume, 1.0f);
    autoplay = (bool) prefTree.getProperty (StateIds::SlicerAutoplay, true);
    outputBus = juce::jlimit (0, 15, (int) prefTree.getProperty (StateIds::SlicerOutput, 0));

    // Before any listener is attached, so nothing reacts.
    setParameterPlain (attackId, prefFloat (prefTree, StateIds::SlicerAttack, 0.0f));
    setParameterPlain (decayId, prefFloat (prefTree, StateIds::SlicerDecay, 0.0f));

    // Volume changes are spread over 5 ms, as a sudden step in gain would be heard as a click.
    gain.setRampDurationSeconds (0.005);
    gain.setGainLinear (volume);
    workBuffer.clear();

    for (auto* id : { hfThresholdId, minLengthId, bpmId, stretchIsOnId, stretchRatioId, attackId, decayId })
        parameters.addParameterListener (id, this);

    sliceTree.addListener (this);
    appState.addListener (this);
    prefTree.addListener (this);
    waveform.addChangeListener (this);
}

SlicerProcessor::~SlicerProcessor()
{
    // Both timers stop first, so that no poll or delayed cleanup runs on a half-dismantled object.
    stopTimer();
    loaderCleanup.stopTimer();
    waveform.removeChangeListener (this);
    prefTree.removeListener (this);
    appState.removeListener (this);
    sliceTree.removeListener (this);

    for (auto* id : { hfThresholdId, minLengthId, bpmId, stretchIsOnId, stretchRatioId, attackId, decayId })
        parameters.removeParameterListener (id, this);

    // Slider and button attachments to this tree must go before the tree does.
    processor.dataManager.clearOwnedObjectLists();

    // Blocks until the decode thread has ended, because the loader's destructor waits for it
    // without a time limit.
    loader.reset();
    waveform.clear();                 // stops reading the loop before it goes
    synth.stopAllVoicesNow();
    // Jobs work on audio owned by the sound, so they end and their pointers are cleared before
    // clearSlicerSound lets the sound go.
    buffers.stopJobs();
    buffers.setBuffers (nullptr, nullptr);
    synth.clearSlicerSound();
}

//==============================================================================================
void SlicerProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // At least one sample long: processBlock advances by this length, and a step of 0 would never
    // reach the end of the block.
    workBuffer.setSize (2, juce::jmax (1, maximumBlockSize), false, true, false);
    workBuffer.clear();
    synth.setCurrentPlaybackSampleRate (sampleRate);
    gain.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 });
    gain.setRampDurationSeconds (0.005);
    gain.setGainLinear (volume);
    // Reset comes after the gain is set, so the smoother jumps to the stored volume and playback
    // does not begin with a ramp.
    gain.reset();
}

void SlicerProcessor::processBlock (juce::AudioBuffer<float>& bus, juce::MidiBuffer&) noexcept
{
    if (bus.getNumChannels() != 2 || ! hasSound)
        return;

    // Read once, so the fade below and the fadedOut flag at the end agree even if the message
    // thread changes the flag during the block.
    const bool isSuspended = suspended;

    // Cleared on resuming, so that the next suspension gets a fade of its own.
    if (! isSuspended)
        fadedOut = false;
    else if (fadedOut)
        return;   // faded once already: silence until resumed

    const int total = bus.getNumSamples();
    const int chunk = workBuffer.getNumSamples();

    // A bus block longer than the work buffer is rendered in pieces: 1200 samples with a work
    // buffer of 512 give 512, 512 and 176.
    for (int offset = 0; offset < total; offset += chunk)
    {
        const int n = juce::jmin (chunk, total - offset);
        // Refers to the work buffer's memory with the length of this piece, so no sample memory is
        // allocated on the audio thread.
        juce::AudioBuffer<float> target (workBuffer.getArrayOfWritePointers(), 2, n);
        target.clear();

        // Rendering skips the block when the message thread holds the synthesiser's lock.
        if (! synth.tryRenderNextBlock (target, 0, n))
            continue;

        const float wanted = volume;

        if (gain.getGainLinear() != wanted)
            gain.setGainLinear (wanted);

        juce::dsp::AudioBlock<float> block (target);
        gain.process (juce::dsp::ProcessContextReplacing<float> (block));

        if (isSuspended)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* data = target.getWritePointer (ch);

                // The ramp counts from the start of the bus block, not of the piece, so the pieces
                // join without a step. With a total of 1200, sample 600 is scaled by 0.5.
                for (int k = 0; k < n; ++k)
                    data[k] *= 1.0f - (float) (offset + k) / (float) total;
            }
        }

        // Added rather than copied, which keeps whatever is already on the bus.
        bus.addFrom (0, offset, target, 0, 0, n);
        bus.addFrom (1, offset, target, 1, 0, n);
    }

    if (isSuspended)
        fadedOut = true;
}

int SlicerProcessor::getOutputBus() const noexcept
{
    // The standalone application uses bus 0 whatever the preference says.
    return juce::JUCEApplicationBase::isStandaloneApp() ? 0 : outputBus.load();
}

void SlicerProcessor::suspendSlicer (bool shouldSuspend) noexcept
{
    suspended = shouldSuspend;
}

//==============================================================================================
float SlicerProcessor::parameterValue (const char* id) const
{
    // The raw value is in the parameter's own units, not 0 to 1. An unknown id reads as 0.
    if (auto* raw = parameters.getRawParameterValue (id))
        return raw->load();

    return 0.0f;
}

void SlicerProcessor::setParameterPlain (const char* id, float plainValue)
{
    if (auto* parameter = parameters.getParameter (id))
        setEngineParameter (*parameter, parameter->convertTo0to1 (plainValue));
}

SlicerSound* SlicerProcessor::getSlicerSound() const
{
    return synth.getSlicerSound();
}

BufferProcessingSettings SlicerProcessor::makeProcessingSettings() const
{
    BufferProcessingSettings s;
    s.analyseAfter = 1;
    s.slicerMode = getIntProperty (sliceTree, StateIds::SlicerMode);
    s.bpmSync = getIntProperty (sliceTree, StateIds::SlicerBpmSync);
    s.beatLengthIndex = getIntProperty (sliceTree, StateIds::SlicerBeatLengthMod);
    s.threshold = parameterValue (hfThresholdId);
    s.minLength = parameterValue (minLengthId);
    s.stretchOn = parameterValue (stretchIsOnId) >= 0.5f;
    s.stretchMode = getIntProperty (sliceTree, StateIds::StretchMode);
    s.stretchRatio = juce::jlimit (0.25, 4.0, (double) parameterValue (stretchRatioId));
    // The ratio is loop tempo divided by wanted tempo, as in setStretchToBpm, so multiplying leads
    // back to the tempo of the unstretched loop: 100 BPM at a ratio of 1.2 gives 120. Without
    // stretching the parameter is used as it is.
    s.bpm = parameterValue (bpmId) * (s.stretchOn ? (float) s.stretchRatio : 1.0f);
    return s;
}

void SlicerProcessor::requestBufferJob (int kind, bool async)
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
        return;

    const auto settings = makeProcessingSettings();
    // Kept for onBufferProcessed, which compares it with the new length to rescale the view and
    // the range. It must be read before the result is applied, since that overwrites
    // lengthInSeconds.
    lengthBeforeJob = sound->getLoop().lengthInSeconds;

    // Nothing may read the loop's buffers while the job rewrites or resizes them.
    synth.stopAllVoicesNow();
    // Stays set after this method returns; timerCallback clears it once the result is applied or
    // when the sound is gone.
    synth.blocked = true;
    waveform.releaseSource();

    // Only the full chain can bypass the queue and run within this call. The other kinds go
    // through requestJob even when async is false.
    if (kind == jobFullChain && ! async)
        buffers.process (settings);
    else
        buffers.requestJob (kind, settings, async);

    // Started for the synchronous case as well, because the result is applied in timerCallback and
    // nowhere else.
    startTimer (10);
}

void SlicerProcessor::timerCallback()
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
    {
        // With no sound there is no result to apply, but the block set by requestBufferJob still
        // has to be lifted.
        stopTimer();
        synth.blocked = false;
        return;
    }

    if (buffers.isJobOutstanding())
        return;

    stopTimer();
    // Comes before the two steps below: the waveform takes its buffer after the loop's length is
    // updated, and slicesToPads reads the new markers.
    onBufferProcessed();
    updateWaveform();

    if (slicesToPadsAfterJob)
        slicesToPads();

    // Lifted only after the range and markers are in place, so notes do not start on values from
    // before the job.
    synth.blocked = false;
    // From here refusesWhileBusy answers true for as long as this is set, although isBusy already
    // answers false.
    resultReady = true;
}

void SlicerProcessor::onBufferProcessed()
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
        return;

    // Makes loadFile and clearSlicer refuse while the loop's fields are being changed.
    applyingResult = true;
    auto& loop = sound->getLoop();

    {
        const juce::ScopedLock sl (sound->lock);
        // Length follows the buffer in use, so a stretch changes the loop's length in seconds as
        // well.
        loop.lengthInSamples = sound->getActiveBuffer().getNumSamples();
        loop.lengthInSeconds = loop.sampleRate > 0.0 ? loop.lengthInSamples / loop.sampleRate : 0.0;
    }

    const double length = juce::jmax (0.0, loop.lengthInSeconds);
    totalRange = { 0.0, length };

    if (buffers.isStretchedValid())
    {
        // Ratio of new to old length, used to keep view and range on the same audio. From 2 s to 3
        // s it is 1.5, so a range of 0.5 to 1.0 s becomes 0.75 to 1.5 s. An old length of 0 leaves
        // the positions unscaled.
        const double e = lengthBeforeJob > 0.0 ? length / lengthBeforeJob : 1.0;
        const double viewEnd = viewRange.getEnd() * e;
        viewRange = { juce::jmin (viewRange.getStart() * e, viewEnd), viewEnd };

        const double s = sound->rangeStart, t = sound->rangeEnd;
        const double newStart = juce::jlimit (0.0, length, s * e);
        // The end is limited to the loop and then raised to the start if needed, so the range can
        // be empty but never reversed.
        const double newEnd = juce::jmax (newStart, juce::jlimit (0.0, length, juce::jmax (t, s) * e));
        setSampleRange (newStart, newEnd);

        sound->stretchedTempo = estimateLoopBpm (*sound, loop.processedAudio.get());
    }

    loopBpmValue = sound->stretchOn ? sound->stretchedTempo : loop.bpm;

    {
        // The markers are fitted to the unstretched length, whichever buffer plays. That work is
        // done outside the lock; inside it a swap exchanges the lists without copying and leaves
        // the processor's list empty.
        auto& result = buffers.getResultMarkers();
        SlicerSound::sanitiseMarkers (result, sound->getNormalLengthSeconds());
        const juce::ScopedLock sl (sound->lock);
        sound->markers.clear();
        sound->markers.swap (result);
    }

    // The old index may lie beyond the end of the new marker list.
    sound->currentSlice = 0;
    applyingResult = false;
}

//==============================================================================================
bool SlicerProcessor::refusesWhileBusy() const
{
    // Differs from isBusy by resultReady alone: a finished result that is still flagged holds off
    // loading and clearing, but does not count as work in progress.
    return buffers.isJobOutstanding() || loadingOrResetting || applyingResult || waveformLoading || resultReady;
}

bool SlicerProcessor::isBusy() const
{
    return buffers.isJobOutstanding() || loadingOrResetting || applyingResult || waveformLoading;
}

void SlicerProcessor::loadFile (const juce::String& path, bool slicesToPadsAfter)
{
    if (refusesWhileBusy())
        return;

    // Set after the busy check, so a refused call cannot alter what a load already under way will
    // do at its end.
    slicesToPadsAfterJob = slicesToPadsAfter;
    // Remains set until soundsLoadedAndProcessed ends. Meanwhile further loads are refused, and
    // parameter or tree changes start no jobs.
    loadingOrResetting = true;
    loader = std::make_unique<SlicerLoopLoader> (processor.formatManager);
    // A value other than 0 keeps the delayed cleanup of an earlier load from deleting this new
    // loader.
    loaderPhase = 4;

    // The callback holds a weak reference and does nothing if the slicer has been deleted by the
    // time it runs.
    juce::WeakReference<SlicerProcessor> self (this);
    loader->start (juce::File (path), [self]
    {
        if (self != nullptr)
            self->soundsLoadedAndProcessed();
    });
}

void SlicerProcessor::soundsLoadedAndProcessed()
{
    if (loader == nullptr)
    {
        loadingOrResetting = false;
        slicesToPadsAfterJob = false;
        return;
    }

    auto loop = loader->takeResult();

    // Also reached when decoding gave no samples. The loop installed earlier stays untouched and
    // playable, and only the flags of this load are taken back.
    if (loop == nullptr)
    {
        processor.settings.showAlert ("Unsupported audio!");
        loaderPhase = 0;
        loadingOrResetting = false;
        slicesToPadsAfterJob = false;
        return;
    }

    loaderPhase = 5;
    // Lets the audio thread fade its next block to silence and then output nothing until the flag
    // is cleared below.
    suspendSlicer (true);
    loadingOrResetting = true;
    resetParameters();

    // The old loop's buffers go with its sound: stop every reader of them first.
    synth.stopAllVoicesNow();
    waveform.clear();
    buffers.stopJobs();
    // A stretched buffer of the old loop says nothing about the new one.
    buffers.setStretchedValid (false);
    // Taken now because the move below leaves the loop pointer null.
    const auto filePath = loop->file.getFullPathName();

    if (synth.setSlicerSound (std::move (loop)))
    {
        auto* sound = getSlicerSound();
        auto& installed = sound->getLoop();
        // Plain pointers into audio the sound owns. They have to be set before the analysis is
        // requested, as the job works on these buffers.
        buffers.setBuffers (installed.audio.get(), installed.processedAudio.get());
        buffers.setSampleRate (installed.sampleRate);
        buffers.setNormalisationState (installed.peak, 0.0f, -1.0f);
        hasSound = true;

        const double length = juce::jmax (0.0, installed.lengthInSeconds);
        totalRange = viewRange = { 0.0, length };
        setSampleRange (0.0, length);
        loopBpmValue = installed.bpm;
        sliceTree.setProperty (StateIds::SampleFile, installed.file.getFileName(), nullptr);
        sliceTree.setProperty (StateIds::SampleFileAbsolute, filePath, nullptr);
        requestBufferJob (jobSliceAnalysis, true);
    }
    else
    {
        // If the sound was not accepted, the flag follows whatever the synthesiser holds now.
        hasSound = getSlicerSound() != nullptr;
    }

    loaderPhase = 0;
    loadingOrResetting = false;
    suspendSlicer (false);
    updateWaveform();

    if ((int) appState.getProperty (StateIds::guiActivePage, 0) == 0)
        appState.setProperty (StateIds::guiActiveBottomTab, 3, nullptr);

    // This method runs inside the loader's own callback, so the loader is released later from a
    // timer. The phase test protects a loader that a newer load has put in its place.
    loaderCleanup.action = [this]
    {
        if (loaderPhase == 0 && loader != nullptr && ! loader->isLoading())
            loader.reset();
    };
    loaderCleanup.startTimer (1000);
}

void SlicerProcessor::clearSlicer()
{
    if (refusesWhileBusy())
        return;

    synth.stopAllVoicesNow();
    suspendSlicer (true);
    loadingOrResetting = true;
    // loadingOrResetting is already set, so the listeners ignore these changes and request no jobs
    // for a loop about to go.
    resetParameters();
    waveform.clear();
    // Cleared ahead of the sound, so the processor is not left pointing at audio that has been
    // freed.
    buffers.setBuffers (nullptr, nullptr);
    buffers.getResultMarkers().clear();
    synth.clearSlicerSound();
    hasSound = false;
    totalRange = viewRange = {};
    loadingOrResetting = false;
    suspendSlicer (false);
    updateWaveform();
}

// Callers set loadingOrResetting first, otherwise each change here could start a job. Only the
// stretch settings go back to their defaults; threshold, minimum length, tempo, attack and decay
// are kept.
void SlicerProcessor::resetParameters()
{
    sliceTree.setProperty (StateIds::StretchMode, 0, nullptr);

    for (auto* id : { stretchIsOnId, stretchRatioId })
        if (auto* parameter = parameters.getParameter (id))
            setEngineParameter (*parameter, parameter->getDefaultValue());
}

void SlicerProcessor::updateWaveform()
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
    {
        waveform.clear();
        waveformLoading = false;
        return;
    }

    // Set before the buffer is handed over, so a waveform that completes at once can clear it
    // again below.
    waveformLoading = true;
    const auto hash = tavi::Waveform::makeBufferHash();

    {
        const juce::ScopedLock sl (sound->lock);
        waveform.setBuffer (sound->getActiveBuffer(), sound->getLoop().sampleRate, hash);
    }

    // An empty buffer (or a picture found in the cache) sends no level message to wait for.
    if (waveform.isFullyLoaded())
        waveformLoading = false;
}

void SlicerProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &waveform && waveform.isFullyLoaded())
        waveformLoading = false;
}

//==============================================================================================
void SlicerProcessor::removeAllSlices()
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
        return;

    synth.stopAllVoicesNow();
    const double length = juce::jmax (0.0, sound->getLoop().lengthInSeconds);

    {
        const juce::ScopedLock sl (sound->lock);
        // Two markers bound one slice, since a slice runs from one marker to the next.
        sound->markers.clear();
        sound->insertSliceMarker (0, 0.0);
        sound->insertSliceMarker (1, length);
    }

    setSampleRange (0.0, length);
}

void SlicerProcessor::removeDuplicateMarkers()
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
        return;

    synth.stopAllVoicesNow();
    const juce::ScopedLock sl (sound->lock);
    auto& markers = sound->markers;
    // std::unique drops only equal neighbours, so the markers must be in order: 0, 0.5, 0.5, 1
    // becomes 0, 0.5, 1. Values that differ even slightly are both kept.
    markers.erase (std::unique (markers.begin(), markers.end()), markers.end());
}

// Stores the values as given, so callers must pass an ordered range within the loop. The tree
// listener ignores these two properties, and no job follows.
void SlicerProcessor::setSampleRange (double start, double end)
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
        return;

    sound->rangeStart = start;
    sound->rangeEnd = end;
    sliceTree.setProperty (StateIds::SampleStartMarker, start, nullptr);
    sliceTree.setProperty (StateIds::SampleEndMarker, end, nullptr);
}

void SlicerProcessor::setStretchToBpm (double bpm)
{
    auto* sound = getSlicerSound();

    if (sound == nullptr)
        return;

    // Zero or a negative tempo asks for the host's tempo.
    if (bpm <= 0.0)
        bpm = (double) appState.getProperty (StateIds::stateHostBpm, 0.0);

    // An unknown host tempo gives nothing to follow.
    if (bpm <= 0.0 || sound->getLoop().bpm <= 0.0)
        return;

    // The ratio is a length factor: a 120 BPM loop at 100 BPM needs 1.2 times its length. A target
    // of 20 BPM would need 6 and is held at 4. Setting the parameter brings in parameterChanged,
    // which decides whether a job is needed.
    setParameterPlain (stretchRatioId, (float) juce::jlimit (0.25, 4.0, sound->getLoop().bpm / bpm));
}

void SlicerProcessor::slicesToPads()
{
    // Cleared before the early return, so a request that cannot be met is dropped and does not
    // fire after some later job.
    slicesToPadsAfterJob = false;
    auto* sound = getSlicerSound();

    if (sound == nullptr || padTarget == nullptr)
        return;

    const int active = juce::jlimit (0, 63, (int) appState.getProperty (StateIds::guiActivePad, 0));
    int n = sound->getNumSlices();
    const int way = juce::jlimit (0, 3, (int) prefTree.getProperty (StateIds::SlicerFillPadsWay, 0));

    switch (way)
    {
        // Filling upward from the active pad stops at the last of 64: with index 60 active, 10
        // slices are cut to 4.
        case 0:  n = juce::jmin (n, 64 - active); break;
        // Not a pure query: with nothing selected this call selects the active pad.
        case 1:  n = juce::jmin (n, padTarget->countSelectedPadsSelectingActive (active)); break;
        case 2:  n = juce::jmin (n, padTarget->countEmptyPads()); break;
        default: n = juce::jmin (n, 16); break;
    }

    std::vector<SliceInfo> slices;
    buildSliceInfos (n, slices, false);

    if (! slices.empty())
        padTarget->slicesToPads (slices, way);
}

void SlicerProcessor::buildSliceInfos (int count, std::vector<SliceInfo>& out, bool fromCurrentSlice)
{
    auto* sound = getSlicerSound();

    if (sound == nullptr || count <= 0)
        return;

    auto& loop = sound->getLoop();
    const bool thru = (bool) prefTree.getProperty (StateIds::SlicerThruMode, false);
    const int firstIndex = fromCurrentSlice ? sound->currentSlice.load() : 0;

    // Everything the slices have in common is filled in once and copied per slice; only the
    // frames, index and marker list differ.
    SliceInfo base;
    base.kind = SliceInfo::kindSlice;
    base.isSlice = true;
    base.sampleRate = loop.sampleRate;
    base.numChannels = loop.numChannels;
    base.bitsPerSample = loop.bitsPerSample;
    base.peak = loop.peak;
    base.filePath = loop.file.getFullPathName();
    base.checksum = loop.checksum;
    base.folderList = &loop.folderList;
    base.normalBuffer = loop.audio.get();
    base.stretchedBuffer = loop.processedAudio.get();
    base.stretchOn = parameterValue (stretchIsOnId) >= 0.5f;
    base.stretchMode = getIntProperty (sliceTree, StateIds::StretchMode);
    base.stretchRatio = parameterValue (stretchRatioId);
    base.normaliseGain = -1.0f;
    base.fadeIn = parameterValue (attackId);
    base.fadeOut = parameterValue (decayId);

    // Slice ranges are frames of the unstretched audio, also in thru mode.
    const int normalLength = loop.audio != nullptr ? loop.audio->getNumSamples() : 0;
    // Held over the whole loop, so the marker list cannot be replaced between reading a slice's
    // start and its end.
    const juce::ScopedLock sl (sound->lock);
    const auto& markers = sound->markers;

    for (int i = 0; i < count; ++i)
    {
        const int index = firstIndex + i;

        // A slice needs its own marker and the following one, so four markers give at most three
        // slices, even for a higher count.
        if (index < 0 || index + 1 >= (int) markers.size())
            break;

        SliceInfo slice = base;
        // Marker seconds become frames, rounded down: 0.5 s at 44100 Hz is frame 22050. The next
        // slice computes its start in the same way as this one's end, so neighbours meet without a
        // gap.
        slice.sliceStart = juce::jlimit (0, normalLength, (int) (markers[(size_t) index] * loop.sampleRate));
        // In thru mode each slice runs on to the last frame of the loop instead of stopping at the
        // next marker.
        slice.sliceEnd = thru ? juce::jmax (0, normalLength - 1)
                              : juce::jlimit (0, normalLength, (int) (markers[(size_t) index + 1] * loop.sampleRate));
        // Markers out of order give an empty slice rather than a negative length.
        slice.sliceEnd = juce::jmax (slice.sliceEnd, slice.sliceStart);
        slice.sliceIndex = thru ? -1 : index;
        slice.sliceMarkers = thru ? nullptr : &sound->markers;
        out.push_back (slice);
    }
}

void SlicerProcessor::playWholeSample()
{
    synth.noteOn (1, 0, 0.6f);
}

void SlicerProcessor::stopPlayback (bool allowTailOff)
{
    synth.noteOff (0, 0, 0.0f, allowTailOff);
}

//==============================================================================================
void SlicerProcessor::parameterChanged (const juce::String& id, float value)
{
    // Parameters are set from the page; a change from another thread is handed over.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The id and value are captured as copies, because the call runs later, when the caller's
        // string may be gone.
        juce::WeakReference<SlicerProcessor> self (this);
        juce::MessageManager::callAsync ([self, id, value]
        {
            if (self != nullptr)
                self->parameterChanged (id, value);
        });
        return;
    }

    auto* sound = getSlicerSound();

    // Changes made during a load need no job of their own: the analysis requested at its end reads
    // the parameters as they are then.
    if (sound == nullptr || loadingOrResetting || (bool) appState.getProperty (StateIds::stateKitLoading, false))
        return;

    synth.stopAllVoicesNow();

    if (id == stretchIsOnId)
    {
        {
            const juce::ScopedLock sl (sound->lock);
            // The sound's own copy is updated before the job is requested, so onBufferProcessed
            // finds the new state when it picks the tempo to show.
            sound->stretchOn = value != 0.0f;
        }
        requestBufferJob (jobStretchToggled, true);
    }
    else if (id == stretchRatioId)
    {
        {
            const juce::ScopedLock sl (sound->lock);
            sound->stretchRatio = value;
        }

        // The first ratio change after a host tempo change is taken as the result of it. With
        // stretching off, no audio is processed: the stretched buffer is only marked out of date.
        // With stretching on, the job runs as usual.
        if (hostTempoChanged)
        {
            hostTempoChanged = false;

            if (parameterValue (stretchIsOnId) < 0.5f)
            {
                buffers.setStretchedValid (false);
                return;
            }
        }

        requestBufferJob (jobStretchChanged, true);
    }
    else if (id == hfThresholdId || id == minLengthId || id == bpmId)
    {
        // These three only affect where the slices are cut, so the analysis is repeated without
        // asking for a new stretch.
        requestBufferJob (jobSliceAnalysis, true);
    }
    else if (id == attackId)
    {
        // Attack and decay change no audio data and so need no job. They are saved as preferences,
        // from which the constructor restores them.
        sound->attack = value;
        prefTree.setProperty (StateIds::SlicerAttack, value, nullptr);
    }
    else if (id == decayId)
    {
        sound->decay = value;
        prefTree.setProperty (StateIds::SlicerDecay, value, nullptr);
    }
}

void SlicerProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Trees compare by identity, not content, so changes in a child of one of these trees match
    // none of the branches.
    if (tree == prefTree)
    {
        if (property == StateIds::SlicerVolume)
            volume = prefFloat (prefTree, StateIds::SlicerVolume, 1.0f);
        else if (property == StateIds::SlicerAutoplay)
            autoplay = (bool) prefTree.getProperty (StateIds::SlicerAutoplay, true);
        else if (property == StateIds::SlicerOutput)
            outputBus = juce::jlimit (0, 15, (int) prefTree.getProperty (StateIds::SlicerOutput, 0));

        return;
    }

    if (tree == appState)
    {
        // Only noted here; the flag is read when the stretch ratio next changes.
        if (property == StateIds::stateHostBpm)
            hostTempoChanged = true;
        else if (property == StateIds::pluginBypassed)
            if (auto* voice = synth.getCurrentVoice())
                voice->playPosition = -1;

        return;
    }

    if (tree == sliceTree)
    {
        // A swap or reset of the loop is under way: its own job follows.
        if (loadingOrResetting || getSlicerSound() == nullptr)
            return;

        // Only properties that affect the audio or the cuts request a job. File names and range
        // markers are written to the same tree and pass through without effect.
        if (property == StateIds::StretchMode)
            requestBufferJob (jobStretchChanged, true);
        else if (property == StateIds::SlicerMode || property == StateIds::SlicerBpmSync || property == StateIds::SlicerBeatLengthMod)
            requestBufferJob (jobSliceAnalysis, true);
    }
}
