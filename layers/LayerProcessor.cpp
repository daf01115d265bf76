/*
 * Runs one sample layer of a pad: it holds the layer's parameters and stored state, plays the
 * sound through a synthesiser and rebuilds the audio when a setting needs it. Sounds arrive from a
 * loader or a record, and the markers, lengths and parameters are fitted to them with treeReactive
 * off, so that filling them in starts no jobs. Later edits reach the two listener callbacks, which
 * ask for buffer jobs; those work on private copies, and applyProcessedBuffer swaps the result in
 * under the synthesiser's lock. jobBlocked keeps new notes away from the start of a batch until
 * that swap is done. The waveform reads the same audio as the voices, so it is released before a
 * sound is replaced or swapped.
 */
#include "LayerProcessor.h"
#include "core/HostEditGate.h"

#include "../core/DataManager.h"
#include "../core/ParameterTexts.h"
#include "../core/RimbaltoAudioProcessor.h"
#include "../core/StateIds.h"
#include "../slicer/SliceInfo.h"

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // One float parameter as a table row, filled by position, so the order of the fields matters.
    // The range and the default are plain units (decibels, hertz, seconds), not 0 to 1.
    struct FloatRow { const char* id; float start, end, interval, skew, defaultValue; int textKind; };

    // These share one int with the AttFuncType values that other rows cast to int. 100 and 101 are
    // caught in attributesFor and must not reach DataManager; -1 is passed on to it.
    constexpr int filterLowText = 100, filterHighText = 101, plainText = -1;

    // Cut-filter texts: "OFF" at the neutral end, else hertz or kilohertz with two decimals.
    // Typed text reads back through the instrument's frequency parser, so "1.50kHz" gives
    // 1500 Hz, and "OFF" gives the neutral end.
    juce::AudioParameterFloatAttributes filterAttributes (bool lowPass)
    {
        // Starts from the plain attributes and replaces both text conversions. The lambdas copy
        // lowPass, as they outlive this call inside the parameter.
        return DataManager::getAttributes (plainText)
            .withStringFromValueFunction ([lowPass] (float value, int) -> juce::String
            {
                // The neutral end has a margin of 1 Hz, so a value that comes back slightly off
                // its end still reads as off: 19999.5 Hz on the low-pass, 20.5 Hz on the
                // high-pass.
                if (lowPass ? value > 19999.0f : value < 21.0f)
                    return "OFF";

                // 999 Hz is the border: 440 reads "440.00Hz" and 1500 reads "1.50kHz".
                return value > 999.0f ? juce::String (value / 1000.0f, 2) + "kHz"
                                      : juce::String (value, 2) + "Hz";
            })
            .withValueFromStringFunction ([lowPass] (const juce::String& text)
            {
                // Tested before the frequency parser sees the text, as "OFF" holds no number. The
                // two results equal the end of the LowPass range and the start of the HighPass
                // range in the layout and must change with them.
                if (text.trim().equalsIgnoreCase ("OFF"))
                    return lowPass ? 20000.0f : 20.0f;

                return ParameterTexts::textToValue (AttFuncType::Frequency, text);
            });
    }

    juce::AudioParameterFloatAttributes attributesFor (int textKind)
    {
        // The two local kinds are picked out first; what is left is a DataManager kind and goes
        // through unchanged.
        if (textKind == filterLowText)  return filterAttributes (true);
        if (textKind == filterHighText) return filterAttributes (false);
        return DataManager::getAttributes (textKind);
    }

    void addFloat (Layout& layout, const FloatRow& row)
    {
        // An interval of 0 leaves the range continuous. A skew below 1 gives more of the control's
        // travel to the low end, one above 1 more to the high end. The parameter's name is empty,
        // so it is known by its id alone.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { row.id, 1 }, juce::String(),
            juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew),
            row.defaultValue, attributesFor (row.textKind)));
    }

    void addBool (Layout& layout, const char* id)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, juce::String(), false));
    }
}

// The ids that are listened to, saved and restored. A parameter added to the layout but not here
// would still exist, yet its edits would start no job and its value would not be stored with the
// layer.
const juce::StringArray& LayerProcessor::getParameterIds()
{
    static const juce::StringArray ids { "Volume", "Pan", "Pitch", "Mute", "Solo", "LowPass", "HighPass",
                                         "IsPhaseInvert", "IsReverse", "SampleOffset", "VelocityMin", "VelocityMax",
                                         "StretchIsOn", "StretchRatio", "StretchPitch", "PitchEnvIsOn",
                                         "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" };
    return ids;
}

// Builds the parameter set that the constructor hands to the layer's parameter tree. Other methods
// look the parameters up by these ids, so a renamed id must be changed there and in
// getParameterIds too.
juce::AudioProcessorValueTreeState::ParameterLayout LayerProcessor::createLayerParameterLayout()
{
    Layout layout;
    // With skew 3.5 the middle of the control is -100 + 112 * 0.5^(1/3.5), about -8 dB, so the
    // useful levels get most of the travel.
    addFloat (layout, { "Volume", -100.0f, 12.0f, 0.0f, 3.5f, 0.0f, (int) AttFuncType::Decibels });
    addFloat (layout, { "Pan", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, (int) AttFuncType::Pan });
    addFloat (layout, { "Pitch", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, (int) AttFuncType::Number });
    addBool (layout, "Mute");
    addBool (layout, "Solo");
    // The skew puts about 2 kHz at the middle of the control: 40 + 19960 * 0.5^(1/0.2987). The
    // high-pass skew below does the same for its own range.
    addFloat (layout, { "LowPass", 40.0f, 20000.0f, 0.0f, 0.2987f, 20000.0f, filterLowText });
    addFloat (layout, { "HighPass", 20.0f, 16000.0f, 0.0f, 0.3319f, 20.0f, filterHighText });
    addBool (layout, "IsPhaseInvert");
    addBool (layout, "IsReverse");
    addFloat (layout, { "SampleOffset", 0.0f, 0.5f, 0.0f, 0.22f, 0.0f, (int) AttFuncType::Time });
    addFloat (layout, { "VelocityMin", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, plainText });
    addFloat (layout, { "VelocityMax", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, plainText });
    addBool (layout, "StretchIsOn");
    addFloat (layout, { "StretchRatio", 0.25f, 4.0f, 0.001f, 1.0f, 1.0f, plainText });
    addFloat (layout, { "StretchPitch", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, plainText });
    addBool (layout, "PitchEnvIsOn");
    addFloat (layout, { "PitchEnvP1", -12.0f, 12.0f, 0.0f, 1.0f, 0.0f, (int) AttFuncType::Number });
    // Skew 0.2 gives short times most of the travel: the middle is 15 * 0.5^5, about 0.47 s. The
    // default of 0.5 s matters only once PitchEnvIsOn is set, as that starts off.
    addFloat (layout, { "PitchEnvT1", 0.0f, 15.0f, 0.0f, 0.2f, 0.5f, (int) AttFuncType::Time });
    addFloat (layout, { "PitchEnvP2", -12.0f, 12.0f, 0.0f, 1.0f, 0.0f, (int) AttFuncType::Number });
    addFloat (layout, { "PitchEnvT2", 0.0f, 15.0f, 0.0f, 0.2f, 0.5f, (int) AttFuncType::Time });
    return layout;
}

//==============================================================================
LayerProcessor::LayerProcessor (RimbaltoAudioProcessor& processor)
    : LayerProcessor (processor.getAppState(), &processor.dataManager, processor.formatManager, processor.thumbnailCache)
{
}

LayerProcessor::LayerProcessor (juce::ValueTree appStateToUse, DataManager* dataManagerToUse)
    : ParameterTreeHost (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      appState (appStateToUse),
      dataManager (dataManagerToUse)
{
    // A layer outside the instrument (tools, tests) draws with formats and a cache of its own.
    standaloneServices = std::make_unique<juce::SharedResourcePointer<StandaloneWaveformServices>>();
    // The shared pointer is a member and not a local, because the shared object goes when its last
    // pointer does, and the waveform built from it lasts as long as the layer.
    auto& services = standaloneServices->get();
    createWaveform (services.formats, services.levelCache);
}

LayerProcessor::LayerProcessor (juce::ValueTree appStateToUse, DataManager* dataManagerToUse,
                                juce::AudioFormatManager& formats, juce::AudioThumbnailCache& levelCache)
    : ParameterTreeHost (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      appState (appStateToUse),
      dataManager (dataManagerToUse)
{
    createWaveform (formats, levelCache);
}

// The set-up common to both kinds of construction. The order counts: the synthesiser is built on
// the parameter tree, so that comes first, and the listeners come last.
void LayerProcessor::createWaveform (juce::AudioFormatManager& formats, juce::AudioThumbnailCache& levelCache)
{
    apvts = std::make_unique<UntimedParameterState> (*this, StateIds::LayerApvts, createLayerParameterLayout());
    // Typed pointers into the parameter tree, null if the id or the type does not match. They are
    // valid until the destructor drops apvts.
    velocityMinParam = dynamic_cast<juce::AudioParameterFloat*> (apvts->getParameter ("VelocityMin"));
    velocityMaxParam = dynamic_cast<juce::AudioParameterFloat*> (apvts->getParameter ("VelocityMax"));

    initStateTree();
    synth = std::make_unique<LayerSynth> (*apvts);

    waveform = std::make_unique<tavi::Waveform> (512, formats, levelCache);
    waveformLoading.waveform = waveform.get();
    waveform->addChangeListener (this);

    // Called by the job runner ahead of the work. The flag is raised before the voices are
    // stopped, so no note can slip in between the two steps and sound on through the batch.
    jobRunner.beforeJob = [this]
    {
        // Nothing new starts until the result is in; the voices now sounding stop at once.
        synth->jobBlocked.store (true);
        synth->stopAllVoices (false);
    };
    // Both ways out of applyProcessedBuffer lower jobBlocked again. A new early return there must
    // do the same, or the layer would take no more notes.
    jobRunner.jobsFinished = [this] { applyProcessedBuffer(); };

    // The listeners are added after the state has its first values; the writes in initStateTree
    // would otherwise count as user edits.
    layerState.addListener (this);
    appState.addListener (this);
    addParameterListeners();
}

LayerProcessor::~LayerProcessor()
{
    // The job thread checks for exit between its steps and is waited for, never killed.
    jobRunner.beforeJob = nullptr;
    // Both callbacks go before the jobs are stopped, so a batch that ends now does not call into a
    // layer being taken apart. The processor then lets go of the job buffers, which are members
    // freed after this body.
    jobRunner.jobsFinished = nullptr;
    bufferProcessor.stopJobs();
    bufferProcessor.setBuffers (nullptr, nullptr);

    waveform->removeChangeListener (this);
    waveform->releaseSource();
    waveform->clearChannelData();

    // No editor control may stay attached to parameters that are about to go.
    if (dataManager != nullptr && joinedPad)
        dataManager->clearOwnedObjectLists();

    // The listeners must be removed while the parameter tree still exists, which is why this
    // stands before the resets below.
    for (const auto& id : getParameterIds())
        apvts->removeParameterListener (id, this);

    appState.removeListener (this);
    layerState.removeListener (this);
    // Taken down in the reverse order of their making: the waveform read the audio that the
    // synthesiser's sound owns, and the synthesiser was built on the parameter tree.
    waveform.reset();
    synth.reset();
    apvts.reset();
}

// Gives each state property a first value, so that a layer without a sound has a complete tree. It
// relies on running before the listeners are added.
void LayerProcessor::initStateTree()
{
    layerState.setProperty (StateIds::SampleFile, juce::String(), nullptr);
    layerState.setProperty (StateIds::SampleFileAbsolute, juce::String(), nullptr);
    layerState.setProperty (StateIds::Checksum, juce::String(), nullptr);
    layerState.setProperty (StateIds::IsSlice, false, nullptr);
    layerState.setProperty (StateIds::SliceStart, 0, nullptr);
    layerState.setProperty (StateIds::SliceEnd, 0, nullptr);
    layerState.setProperty (StateIds::SampleStartMarker, 0.0, nullptr);
    layerState.setProperty (StateIds::SampleEndMarker, 0.0, nullptr);
    layerState.setProperty (StateIds::NormalizeType, 0, nullptr);
    layerState.setProperty (StateIds::ChannelsMode, 0, nullptr);
    layerState.setProperty (StateIds::StretchMode, 0, nullptr);
    // A negative count stands for no stored length in beats; refreshStretchFromBeats ignores
    // values of 0 or below.
    layerState.setProperty (StateIds::NumBeats, -1.0, nullptr);
}

void LayerProcessor::addParameterListeners()
{
    for (const auto& id : getParameterIds())
        apvts->addParameterListener (id, this);
}

//==============================================================================
void LayerProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    prepareLayer (newSampleRate, maximumBlockSize, true);
}

// With mayWait false the synthesiser may decline, and false is returned with the meter and the
// prepared rate and block size still as they were. The caller then has to try again.
bool LayerProcessor::prepareLayer (double newSampleRate, int maximumBlockSize, bool mayWait)
{
    if (! synth->prepare (newSampleRate, maximumBlockSize, mayWait))
        return false;
    // The meter's two channels cover about a tenth of a second, counted in blocks: 48000 Hz with
    // blocks of 512 gives 9.375, rounded to 9. The jmax keeps a block size of 0 from dividing by
    // zero.
    meterSource.resize (2, juce::roundToInt (newSampleRate * 0.1 / juce::jmax (1, maximumBlockSize)));
    preparedRate = newSampleRate;
    preparedBlockSize = maximumBlockSize;
    return true;
}

void LayerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A block in which the message thread holds the synthesiser renders nothing for this layer
    // rather than waiting. It holds it only for structural changes (a new sound or record, a
    // hard stop), which silence the layer anyway; notes, direct triggers, fading stops and the
    // user interface's queries never take it (see LayerSynth).
    processBlock (buffer, midi, juce::Time::currentTimeMillis());
}

// Renders one block and feeds the meter with a time given by the caller, where the overload above
// reads the clock itself.
void LayerProcessor::processBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, juce::int64 meterTimeMs) noexcept
{
    // An idle layer has nothing to render or publish in a block without MIDI: it is skipped
    // without its lock, its meter measuring silence.
    if (midi.isEmpty() && synth->isIdle())
    {
        synth->clearPeaks();
        meterSource.measureSilence (buffer.getNumChannels(), meterTimeMs);
        return;
    }

    // When nothing was rendered, the peaks of the previous block are still in place; clearing them
    // keeps the meter from showing a level that did not sound.
    if (! synth->renderBlock (buffer, midi))
        synth->clearPeaks();

    const float peaks[2] { synth->getPeak (0), synth->getPeak (1) };
    // Both channels must be at zero to count as silent, so a sound panned hard to one side is
    // still measured.
    const bool silent = juce::approximatelyEqual (peaks[0], 0.0f) && juce::approximatelyEqual (peaks[1], 0.0f);
    meterSource.measureBlock (buffer, silent, false, peaks, meterTimeMs);
}

void LayerProcessor::triggerNote (int midiChannel, int midiNote, float velocity)
{
    synth->triggerDirect (midiChannel, midiNote, velocity);
}

void LayerProcessor::resetMeterAndPlayhead()
{
    meterSource.clearLevels();
    synth->resetPlayhead();
}

// Starts the extra voice that renderOffline then pulls audio from, so this call comes first.
int LayerProcessor::startOfflineNote (int voiceMode, int offlineBlockSize)
{
    return synth->startExtraVoice (voiceMode, offlineBlockSize);
}

// Fills the buffer in pieces until it is full or the voice ends, and returns the number of samples
// covered. A buffer of 5000 takes pieces of 2048, 2048 and 904; if the voice ends in the second,
// the result is 4096, so it counts whole pieces and not the exact last sample.
int LayerProcessor::renderOffline (juce::AudioBuffer<float>& buffer)
{
    constexpr int chunk = 2048;
    const int total = buffer.getNumSamples();
    int rendered = 0;

    while (rendered < total)
    {
        const int n = juce::jmin (chunk, total - rendered);
        const bool ended = synth->renderExtraVoice (buffer, rendered, n);

        // The chunk in which the voice ends belongs to the render too: a sound shorter than
        // one chunk still renders.
        rendered += n;
        if (ended)
            break;
    }

    return rendered;
}

//==============================================================================
bool LayerProcessor::loadFromLoadedSound (std::unique_ptr<LoadedSound> record, const juce::ValueTree& storedLayer,
                                          int midiNote, int midiChannel, const LayerPadBinding& padBinding)
{
    // An outstanding job works on copies of the present sound's audio. If the sound changed under
    // it, applyProcessedBuffer would swap the old audio into the new sound.
    if (record == nullptr || isJobOutstanding())
        return false;

    // The waveform may still read the sound that is about to go.
    stopWaveformReading();

    if (! synth->setSoundFromLoaded (std::move (record), midiNote, midiChannel, padBinding))
        return false;

    // From here on the parameter and tree writes are the load's own and not edits. Without this, a
    // stored reverse or stretch setting would ask for a job on audio that already has it.
    treeReactive = false;

    // The parameters go in before the lengths are worked out, as the stretch switch decides which
    // buffer is the played one, and markers are seconds of that buffer.
    if (storedLayer.isValid())
        applyParametersFromTree (storedLayer);

    // Writes the file path and checksum of the decoded sound first; the stored layer, when there
    // is one, then overwrites them with its own.
    auto* sound = getLayerSound();
    applySoundInfoToState (*sound);

    if (storedLayer.isValid())
        applyStateFromTree (storedLayer);
    else
        setMarkers (0.0, juce::jmax (sound->getLoadedSound()->lengthInSeconds, 0.0), true);

    // The loader hands over audio that already matches the stored settings.
    reversedAfterJobs = isReverseOn();
    // Also turns treeReactive back on, so user edits have their effect again from here.
    refreshWaveform (false);

    // A stretched layer whose stretched audio is missing gets it now rather than playing nothing.
    if (isStretchOn() && ! bufferProcessor.isStretchedValid())
        requestBufferJob (jobStretchToggled);

    return true;
}

// Takes over a sound described by a record: a slice from the slicer, a copy of another layer, or
// else a plain sample, each with its own branch. It returns false with the present sound kept
// while a job is outstanding.
bool LayerProcessor::loadFromSoundRecord (const SliceInfo& record, const LayerPadBinding& padBinding)
{
    if (isJobOutstanding())
        return false;

    stopWaveformReading();

    if (! synth->setSoundFromRecord (record, padBinding))
        return false;

    auto* sound = getLayerSound();

    if (sound == nullptr)
        return false;

    treeReactive = false;
    auto& loaded = *sound->getLoadedSound();

    // The list of neighbouring files is taken from the record if it has one, which saves a scan of
    // the folder. Without it the folder is scanned, provided the file still exists.
    if (record.folderList != nullptr)
        loaded.folderList = *record.folderList;
    else if (loaded.file.existsAsFile())
        loaded.folderList.scan (loaded.file, LoadedSound::audioFileWildcard);

    bufferProcessor.setSampleRate (loaded.sampleRate);
    // The slice borders are copied, so the record's own list may go after this call. They are
    // seconds; getSliceRangeSamples turns them into samples.
    slicePoints = record.sliceMarkers != nullptr ? *record.sliceMarkers : std::vector<double>();
    currentSlice = record.sliceIndex;

    if (record.kind == SliceInfo::kindSlice)
    {
        // The loaded peak counts both as the level as read and as the current one, since a slice
        // starts out with no normalisation of its own.
        bufferProcessor.setNormalisationState (loaded.peak, loaded.peak, -1.0f);
        layerState.setProperty (StateIds::IsSlice, record.isSlice, nullptr);
        layerState.setProperty (StateIds::SliceStart, record.sliceStart, nullptr);
        layerState.setProperty (StateIds::SliceEnd, record.sliceEnd, nullptr);
        layerState.setProperty (StateIds::SampleFileAbsolute, record.filePath, nullptr);
        layerState.setProperty (StateIds::Checksum, record.checksum, nullptr);
        layerState.setProperty (StateIds::StretchMode, record.stretchMode, nullptr);
        // Set while treeReactive is off: the record says whether the stretched audio came along,
        // and the check at the end of this branch asks for a job if it did not.
        setPlainParameterValue (*apvts, "StretchIsOn", record.stretchOn ? 1.0f : 0.0f);
        setPlainParameterValue (*apvts, "StretchRatio", record.stretchRatio);
        setPlainParameterValue (*apvts, "StretchPitch", record.stretchPitch);

        // The slice's frames become seconds of played audio: 44100 frames at 44100 Hz with a ratio
        // of 1.5 last 1.5 s. Without stretching the ratio is 1, and an unknown sample rate gives 0
        // instead of a division by zero.
        const double ratio = record.stretchOn ? (double) record.stretchRatio : 1.0;
        const double length = record.sampleRate > 0.0
                                  ? juce::jmax (0.0, ratio * (record.sliceEnd - record.sliceStart) / record.sampleRate)
                                  : 0.0;
        totalRange = visibleRange = { 0.0, length };
        setMarkers (0.0, length, false);
        sound->setFadeEnvelope (record.fadeIn, record.fadeOut);

        // A stretched slice carries its stretched audio along when the slicer had one.
        const bool stretched = record.stretchOn && loaded.processedAudio != nullptr
                               && loaded.processedAudio->getNumSamples() > 0;
        // The processor's flag and the sound's flag say the same thing and are set together;
        // applyProcessedBuffer later copies the first into the second.
        bufferProcessor.setStretchedValid (stretched);
        loaded.isProcessed = stretched;
        reversedAfterJobs = isReverseOn();
        finishSoundRecord (*sound);

        if (record.stretchOn && ! stretched)
            requestBufferJob (jobStretchToggled);
    }
    else if (record.kind == SliceInfo::kindLayerCopy)
    {
        // copyState gives this layer a parameter state of its own; the bare state would be shared,
        // and an edit in one layer would show in the other. A record made from this very layer
        // skips the step.
        if (record.parameterState != nullptr && record.parameterState != apvts.get())
            apvts->replaceState (record.parameterState->copyState());

        // Copies into the existing tree, which keeps the listener and the handles others hold on
        // it. Copying a tree onto itself would lose its children, hence the comparison.
        if (record.layerTree.isValid() && record.layerTree != layerState)
            layerState.copyPropertiesAndChildrenFrom (record.layerTree, nullptr);

        // The voices' sound keeps its own copy of the mode. Nothing carries the tree's new value
        // over while treeReactive is off, so it is done by hand.
        sound->channelsMode.store ((int) layerState.getProperty (StateIds::ChannelsMode, 0));
        // The rest mirrors what fillSoundRecord wrote; a field added to one of the two has to be
        // added to the other.
        totalRange = record.totalRange;
        visibleRange = record.viewRange;
        lengthBeforeJob = record.lengthBeforeJob;
        markerResetPending = record.markerResetPending;
        beatsSynced = record.beatsSynced;
        numBeats = record.tempoValue;
        bufferProcessor.setNormalisationState (record.normalisePeak, record.normaliseLevel, record.normaliseGain);
        bufferProcessor.setStretchedValid (record.stretchedValid);
        loaded.isProcessed = record.stretchedValid;
        loaded.currentPeak = record.normaliseLevel;
        loaded.normaliseGain = record.normaliseGain;
        setMarkers (record.startMarker, juce::jmax (record.endMarker, record.startMarker), false);

        // A record without an envelope would leave the copy silent: it gets the default.
        if (record.envelope.nodeCount > 0)
        {
            auto envelope = record.envelope;
            sound->setEnvelopeFromRecord (envelope, true);
        }
        else
        {
            sound->resetEnvelope();
        }

        reversedAfterJobs = isReverseOn();
        synth->jobBlocked.store (false);
        refreshWaveform (false);
    }
    else
    {
        // A plain sample starts fresh: its own peak as the level, markers around the whole sound
        // and the default envelope.
        bufferProcessor.setNormalisationState (loaded.peak, loaded.peak, -1.0f);
        reversedAfterJobs = isReverseOn();
        setMarkers (0.0, juce::jmax (sound->getLengthSeconds(), 0.0), true);
        refreshWaveform (false);
    }

    treeReactive = true;
    return true;
}

void LayerProcessor::finishSoundRecord (LayerSound& sound)
{
    // A slice ends like a job: played length and beats, the whole slice visible, the envelope
    // fitted to the markers. The markers already are seconds of the played audio, so nothing
    // is rescaled here.
    updateLengthAndBeats (sound);
    const double length = juce::jmax (sound.getLoadedSound()->lengthInSeconds, 0.0);
    totalRange = visibleRange = { 0.0, length };
    markerResetPending = false;

    auto [start, end] = sound.getMarkersSeconds();
    start = juce::jlimit (0.0, length, start);
    end = juce::jlimit (start, length, end);
    setMarkers (start, end, false);
    sound.refitEnvelopeToMarkers();
    lengthBeforeJob = length;
    refreshWaveform (false);
}

// Describes this layer as a copy source for loadFromSoundRecord. The record borrows much of it:
// the folder list, the parameter state and the slice borders are pointers into this layer, and the
// layer tree is a handle on the live tree. It must therefore be used up while this layer and its
// sound still stand.
void LayerProcessor::fillSoundRecord (SliceInfo& record)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    sound->copyToSoundRecord (record);
    // Set after copyToSoundRecord so that this kind is the one that stays.
    record.kind = SliceInfo::kindLayerCopy;
    record.folderList = &sound->getLoadedSound()->folderList;
    record.parameterState = apvts.get();
    record.layerTree = layerState;
    record.isSlice = (bool) layerState.getProperty (StateIds::IsSlice, false);
    record.normaliseType = (int) layerState.getProperty (StateIds::NormalizeType, 0);
    record.channelsMode = (int) layerState.getProperty (StateIds::ChannelsMode, 0);
    record.stretchMode = (int) layerState.getProperty (StateIds::StretchMode, 0);
    record.totalRange = totalRange;
    record.viewRange = visibleRange;
    record.lengthBeforeJob = lengthBeforeJob;
    record.markerResetPending = markerResetPending;
    record.beatsSynced = beatsSynced;
    record.tempoValue = numBeats.getValue();
    record.normalisePeak = bufferProcessor.getPeak();
    record.normaliseLevel = bufferProcessor.getCurrentLevel();
    record.normaliseGain = bufferProcessor.getNormaliseGain();
    record.stretchedValid = bufferProcessor.isStretchedValid();
    record.sliceIndex = currentSlice;
    record.sliceMarkers = &slicePoints;
}

// Puts the first of the loaded sounds in place of the present one and leaves an empty pointer at
// the front of the caller's list. The mix settings such as volume, pan and pitch stay, while those
// tied to the old sample are reset.
void LayerProcessor::replaceSampleFromLoaded (std::vector<std::unique_ptr<LoadedSound>>& loadedSounds)
{
    if (loadedSounds.empty() || loadedSounds.front() == nullptr || getLayerSound() == nullptr || isJobOutstanding())
        return;

    treeReactive = false;
    stopWaveformReading();
    auto previous = synth->replaceLoadedSound (std::move (loadedSounds.front()));
    previous.reset();   // freed here, on the message thread, with no voice left reading it

    auto* sound = getLayerSound();
    sound->getLoadedSound()->updateDescription();
    const auto range = sound->getLoadedSound()->sampleRange;
    // A range whose ends are equal means that the whole file is used; the slice properties are
    // then written as 0.
    const bool slice = range.getStart() != range.getEnd();

    // The new audio comes unreversed and unstretched, so these settings go back to match it. With
    // treeReactive off the resets ask for no jobs.
    resetSampleParameters();
    layerState.setProperty (StateIds::IsSlice, slice, nullptr);
    layerState.setProperty (StateIds::SliceStart, slice ? range.getStart() : 0, nullptr);
    layerState.setProperty (StateIds::SliceEnd, slice ? range.getEnd() : 0, nullptr);
    layerState.setProperty (StateIds::NormalizeType, 0, nullptr);
    layerState.setProperty (StateIds::ChannelsMode, 0, nullptr);
    sound->channelsMode.store (0);
    applySoundInfoToState (*sound);
    reversedAfterJobs = false;

    // The flag set by setReplaceMarkers holds for one replacement. It is taken and cleared here,
    // so the next ordinary replacement drops the slice list again.
    const bool keep = keepSliceList;
    keepSliceList = false;

    if (! keep)
    {
        currentSlice = -1;
        slicePoints.clear();
    }

    const double length = juce::jmax (sound->getLoadedSound()->lengthInSeconds, 0.0);

    // Two equal values mean that no markers were handed over. Once used, the second is set to the
    // first, which marks the pair as spent.
    if (pendingMarkers.first != pendingMarkers.second)
    {
        const double start = juce::jlimit (0.0, length, pendingMarkers.first);
        // The end is limited from the start upwards, so it cannot fall before it: in a sound of 2
        // s, a pair of 1.5 and 9 gives 1.5 and 2.
        setMarkers (start, juce::jlimit (start, length, pendingMarkers.second), true);
        pendingMarkers.second = pendingMarkers.first;
    }
    else
    {
        setMarkers (0.0, length, true);
    }

    refreshWaveform (! keep);
}

// Carries what the loader found out about the audio into the buffer processor, the view and the
// state tree, so that the next job starts from the right levels and length.
void LayerProcessor::applySoundInfoToState (LayerSound& sound)
{
    auto* record = sound.getLoadedSound();

    if (record == nullptr)
        return;

    bufferProcessor.setSampleRate (record->sampleRate);
    bufferProcessor.setNormalisationState (record->peak, record->currentPeak, record->normaliseGain);
    bufferProcessor.setStretchedValid (record->isProcessed);

    updateLengthAndBeats (sound);
    const double length = juce::jmax (record->lengthInSeconds, 0.0);
    totalRange = visibleRange = { 0.0, length };
    // A later job compares its result with this length to rescale the markers.
    lengthBeforeJob = length;

    layerState.setProperty (StateIds::SampleFileAbsolute, record->file.getFullPathName(), nullptr);

    if (record->checksum.isNotEmpty())
        layerState.setProperty (StateIds::Checksum, record->checksum, nullptr);
}

// Works out the played length in samples, seconds and beats. It has to run again after each change
// of the buffers or the stretch state, since the marker limits are taken from it.
void LayerProcessor::updateLengthAndBeats (LayerSound& sound)
{
    auto* record = sound.getLoadedSound();

    if (record == nullptr)
        return;

    // The played buffer; a stretched buffer that is not there yet counts as the plain audio.
    const auto* played = sound.getActiveBuffer();

    if (played == nullptr || played->getNumSamples() == 0)
        played = record->audio.get();

    record->lengthInSamples = played != nullptr ? played->getNumSamples() : 0;
    record->lengthInSeconds = record->sampleRate > 0.0 ? record->lengthInSamples / record->sampleRate : 0.0;
    // Seconds times tempo over 60: 2 s at 120 beats per minute are 4 beats. With no tempo known
    // the result is 0, which valueTreePropertyChanged takes as not yet worked out and fills in
    // when a tempo arrives.
    numBeats = record->lengthInSeconds * (double) appState.getProperty (StateIds::stateHostBpm, 0.0) / 60.0;
}

// Keeps the sound and the state tree in step: the voices go by the first, saving by the second.
// The values are not limited here, so callers have to pass 0 <= start <= end <= length.
void LayerProcessor::setMarkers (double start, double end, bool resetEnvelope)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    sound->setMarkers (start, end);
    layerState.setProperty (StateIds::SampleStartMarker, start, nullptr);
    layerState.setProperty (StateIds::SampleEndMarker, end, nullptr);

    if (resetEnvelope)
        sound->resetEnvelope();
}

// An empty range means that the layer uses its whole file.
bool LayerProcessor::hasSliceRange() const
{
    auto* sound = getLayerSound();
    return sound != nullptr && ! sound->getLoadedSound()->sampleRange.isEmpty();
}

// Slice i runs from border i to border i + 1, so the last border starts no slice. Borders at 0,
// 0.5 and 1.25 s at 44100 Hz give samples 22050 to 55125 for slice 1, while slice 2 does not exist
// and gives two zeros.
std::pair<double, double> LayerProcessor::getSliceRangeSamples (int sliceIndex) const
{
    auto* sound = getLayerSound();

    if (sound == nullptr || sliceIndex < 0 || sliceIndex + 1 >= (int) slicePoints.size())
        return { 0.0, 0.0 };

    const double rate = sound->getSampleRate();
    const double start = slicePoints[(size_t) sliceIndex] * rate;
    return { start, juce::jmax (slicePoints[(size_t) sliceIndex + 1] * rate, start) };
}

// Prepares the next replaceSampleFromLoaded, which uses these values once. Equal start and end ask
// for markers around the whole sound.
void LayerProcessor::setReplaceMarkers (bool keepSlices, double start, double end)
{
    keepSliceList = keepSlices;
    pendingMarkers = { start, end };
}

//==============================================================================
juce::ValueTree LayerProcessor::getStateTree (bool refresh)
{
    // The envelope and the length in beats live outside the tree, so a caller that saves asks for
    // a refresh to have them written in. The tree returned is the live one and not a copy.
    if (refresh)
    {
        auto layerEnv = layerState.getOrCreateChildWithName (StateIds::LayerEnv, nullptr);

        if (auto* sound = getLayerSound())
            sound->writeEnvelopeToTree (layerEnv);

        layerState.setProperty (StateIds::NumBeats, (double) numBeats.getValue(), nullptr);
    }

    return layerState;
}

// Stores plain values and not the 0 to 1 positions, so a stored layer keeps its meaning if a range
// or skew changes. applyParametersFromTree reads the same form.
void LayerProcessor::writeParametersToTree (juce::ValueTree& target) const
{
    for (const auto& id : getParameterIds())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts->getParameter (id)))
            target.setProperty (id, parameter->convertFrom0to1 (parameter->getValue()), nullptr);
}

void LayerProcessor::applyParametersFromTree (const juce::ValueTree& stored)
{
    for (const auto& id : getParameterIds())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts->getParameter (id));

        if (parameter == nullptr)
            continue;

        // The default is kept as 0 to 1 and is converted first, because the stored values are
        // plain. A parameter missing from the tree takes it too, so nothing of the former sound's
        // settings remains.
        const float fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        float value = (float) stored.getProperty (id, fallback);

        // A stored value that is not a number takes the default; the range limits the rest.
        if (! std::isfinite (value))
            value = fallback;

        setPlainParameterValue (*apvts, id, value);
    }
}

// Restores the state properties and then the markers and envelope. It expects the sound and the
// parameters to be in place, as the marker limits come from the played length.
void LayerProcessor::applyStateFromTree (const juce::ValueTree& stored)
{
    for (const auto* key : { &StateIds::SampleFile, &StateIds::SampleFileAbsolute })
        layerState.setProperty (*key, getTreeProperty (stored, *key, {}), nullptr);

    // A layer stored without a checksum takes the one its decode computed (the loader computes
    // it for exactly these), so the next save writes it and the next load need not compute it.
    auto checksum = getTreeProperty (stored, StateIds::Checksum, {});

    if (checksum.isEmpty())
        if (auto* playing = getLayerSound(); playing != nullptr && playing->getLoadedSound() != nullptr)
            checksum = playing->getLoadedSound()->checksum;

    layerState.setProperty (StateIds::Checksum, checksum, nullptr);

    layerState.setProperty (StateIds::IsSlice, (bool) stored.getProperty (StateIds::IsSlice, false), nullptr);

    for (const auto* key : { &StateIds::SliceStart, &StateIds::SliceEnd, &StateIds::NormalizeType,
                             &StateIds::ChannelsMode, &StateIds::StretchMode })
        layerState.setProperty (*key, (int) stored.getProperty (*key, 0), nullptr);

    layerState.setProperty (StateIds::NumBeats, getStateDouble (stored, StateIds::NumBeats), nullptr);

    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    sound->channelsMode.store ((int) layerState.getProperty (StateIds::ChannelsMode, 0));

    // Markers are seconds of the played audio (the stretched one when stretching is on).
    updateLengthAndBeats (*sound);
    const double length = sound->getLoadedSound()->lengthInSeconds;

    // Whether an end marker was stored decides between the stored markers with their envelope and
    // a fresh set around the whole sound. An explicit 0 counts as stored.
    if (stored.getProperty (StateIds::SampleEndMarker).toString().isNotEmpty())
    {
        // Values that are not finite become 0, as jlimit would let a NaN through. The end is then
        // raised to the start if it lies before it: 1.5 and 1.0 give 1.5 for both.
        auto limit = [length] (double v) { return std::isfinite (v) ? juce::jlimit (0.0, juce::jmax (length, 0.0), v) : 0.0; };
        const double start = limit (getStateDouble (stored, StateIds::SampleStartMarker));
        const double end = juce::jmax (limit (getStateDouble (stored, StateIds::SampleEndMarker)), start);
        setMarkers (start, end, false);
        sound->readEnvelopeFromTree (stored.getChildWithName (StateIds::LayerEnv));
    }
    else
    {
        setMarkers (0.0, juce::jmax (length, 0.0), true);
    }
}

void LayerProcessor::resetParametersToDefaults (bool keepMixSettings)
{
    // When the mix settings are kept, the resets happen silently. Otherwise they act like user
    // edits and may ask for jobs, for example to turn a reversed sound back.
    treeReactive = ! keepMixSettings;

    auto reset = [this] (const char* id)
    {
        if (auto* parameter = apvts->getParameter (id))
            setEngineParameter (*parameter, parameter->getDefaultValue());
    };

    for (auto* id : { "Volume", "Pan", "Pitch", "LowPass", "HighPass" })
        reset (id);

    resetSampleParameters();

    if (! keepMixSettings)
        for (auto* id : { "Mute", "Solo", "SampleOffset", "VelocityMin", "VelocityMax" })
            reset (id);

    treeReactive = true;
}

// Resets what belongs to the sample and not to the mix. It leaves treeReactive to the caller,
// which decides whether jobs follow.
void LayerProcessor::resetSampleParameters()
{
    for (auto* id : { "IsPhaseInvert", "IsReverse", "StretchIsOn", "StretchRatio", "StretchPitch",
                      "PitchEnvIsOn", "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" })
        if (auto* parameter = apvts->getParameter (id))
            setEngineParameter (*parameter, parameter->getDefaultValue());
}

int LayerProcessor::getChannelsMode() const
{
    if (getLayerSound() == nullptr)
        return 0;

    return (int) layerState.getProperty (StateIds::ChannelsMode, 0);
}

double LayerProcessor::getStateDouble (const juce::ValueTree& tree, const juce::Identifier& key)
{
    return (double) tree.getProperty (key, 0.0);
}

// Sets the stretch ratio at which the sound lasts the given number of beats. Setting the parameter
// calls parameterChanged, and that asks for the stretch job, not this method.
void LayerProcessor::setStretchRatioForBeats (double beats, bool roundBeats)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    const double tempo = appState.getProperty (StateIds::stateHostBpm, 0.0);
    const double length = sound->getLengthSeconds();

    // Both are divisors below; without a tempo or a length the ratio stays as it is.
    if (tempo <= 0.0 || length <= 0.0)
        return;

    if (roundBeats)
        beats = juce::roundToInt (beats);

    // Wanted seconds over the sound's length: 4 beats at 120 are 2 s, so a sound of 1.6 s gets
    // 1.25. The limits are the parameter's range; at a limit the beats are no longer met exactly.
    const float ratio = juce::jlimit (0.25f, 4.0f, (float) (beats * 60.0 / tempo / length));

    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts->getParameter ("StretchRatio")))
        setEngineParameter (*parameter, parameter->convertTo0to1 (ratio));
}

//==============================================================================
bool LayerProcessor::isKitLoading() const
{
    return (bool) appState.getProperty (StateIds::stateKitLoading, false);
}

// Tells the host side of a change that is not one of the host's own parameters. Changes made by a
// loading kit do not count.
void LayerProcessor::raiseHiddenChange()
{
    if (! isKitLoading())
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
}

// Turns a user's edit of a layer parameter into the work it needs. Parameters without a branch
// here, such as volume or pan, only raise the hidden change.
void LayerProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (isKitLoading() || ! treeReactive)
        return;

    // While stretching is off, a new ratio or pitch merely marks the stretched audio as stale.
    // Turning stretching on then asks for a full stretch if it is stale, and for the toggle job
    // otherwise.
    if (parameterID == "StretchIsOn" || parameterID == "StretchRatio" || parameterID == "StretchPitch")
    {
        const bool on = isStretchOn();

        if (parameterID == "StretchIsOn")
        {
            // Settings changed while stretching was off are not in the stretched audio yet.
            requestBufferJob (on && stretchStale ? jobStretch : jobStretchToggled);
        }
        else if (on)
        {
            requestBufferJob (jobStretch);
        }
        else
        {
            stretchStale = true;
        }

        if (parameterID == "StretchRatio")
            beatsSynced = false;
    }
    else if (parameterID == "IsReverse")
    {
        requestBufferJob (jobReverse);
    }

    // Muting or soloing lets the sounding notes of this layer fade instead of cutting them;
    // the pad answers the signal by telling every layer whether one of them is soloed.
    if (parameterID == "Mute" || parameterID == "Solo")
    {
        synth->stopAllVoices (true);
        appState.sendPropertyChangeMessage (StateIds::layerMuteSoloChanged);
    }

    raiseHiddenChange();
}

// Reacts to the layer's own state tree and to the host tempo in the instrument's tree.
void LayerProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! treeReactive || isKitLoading())
        return;

    // Tree equality means the same underlying tree, so changes inside the envelope child do not
    // match. Any property of the layer itself counts as a hidden change, also those that need no
    // job.
    if (tree == layerState)
    {
        if (property == StateIds::NormalizeType)
            requestBufferJob (jobNormalise);
        else if (property == StateIds::ChannelsMode)
            requestBufferJob (jobChannelsMode);
        else if (property == StateIds::StretchMode)
        {
            if (isStretchOn())
                requestBufferJob (jobStretch);
            else
                stretchStale = true;
        }

        raiseHiddenChange();
        return;
    }

    if (tree == appState && property == StateIds::stateHostBpm)
    {
        const double tempo = appState.getProperty (StateIds::stateHostBpm, 0.0);

        // An unknown host tempo says nothing about the layer's length in beats.
        if (! (tempo > 0.0))
            return;

        const double beats = numBeats.getValue();

        // No beat count is known yet, usually because the tempo was missing when the length was
        // worked out. It is filled in now and the ratio is left alone, as there is no earlier
        // length in beats to keep.
        if (beats < 0.000001)
        {
            if (auto* sound = getLayerSound())
                numBeats = sound->getLoadedSound()->lengthInSeconds * tempo / 60.0;

            return;
        }

        // The flag marks the ratio change that follows as the beat sync's; a ratio that does
        // not change leaves no flag behind for the user's next edit.
        beatsSynced = true;
        // Keeps the number of beats across the tempo change: 4 beats at 60 are 4 s, so a sound of
        // 2 s gets ratio 2. Unrounded, since the count must stay what it was.
        setStretchRatioForBeats (beats, false);
        beatsSynced = false;
    }
}

// Brings a layer back to the beats it was stored with, when these differ from the beats its audio
// has at the present tempo. Without stretching there is nothing to adapt.
void LayerProcessor::refreshStretchFromBeats()
{
    const double beats = getStateDouble (layerState, StateIds::NumBeats);

    if (beats <= 0.0 || ! isStretchOn() || getLayerSound() == nullptr)
        return;

    if (juce::approximatelyEqual (beats, (double) numBeats.getValue()))
        return;

    numBeats = beats;
    // requestBufferJob counts each request made with a sound present, so an unchanged count shows
    // that the ratio change asked for nothing. That happens when the ratio stays equal or when
    // parameterChanged is ignored.
    const int requestsBefore = jobRequestCount;
    setStretchRatioForBeats (beats, false);

    // The ratio change has already asked for the stretch unless the ratio stayed the same.
    if (jobRequestCount == requestsBefore)
        requestBufferJob (jobStretch);
}

//==============================================================================
bool LayerProcessor::isStretchOn() const
{
    return apvts->getRawParameterValue ("StretchIsOn")->load() >= 0.5f;
}

bool LayerProcessor::isReverseOn() const
{
    return apvts->getRawParameterValue ("IsReverse")->load() >= 0.5f;
}

// Asks both the runner and the processor, as either may still have work when the other has none.
bool LayerProcessor::isJobOutstanding() const
{
    return jobRunner.isBusy() || bufferProcessor.isJobOutstanding();
}

// Stricter than isJobOutstanding: a waveform still being read counts too. cropToMarkers waits for
// this one.
bool LayerProcessor::isBusy() const
{
    return isJobOutstanding() || waveformLoading;
}

SampleJobRunner::LayerSettings LayerProcessor::currentJobSettings() const
{
    SampleJobRunner::LayerSettings settings;
    settings.normaliseType = (int) layerState.getProperty (StateIds::NormalizeType, 0);
    settings.reverse = isReverseOn();
    settings.stretchOn = isStretchOn();
    settings.stretchMode = (int) layerState.getProperty (StateIds::StretchMode, 0);
    settings.stretchRatio = apvts->getRawParameterValue ("StretchRatio")->load();
    settings.stretchPitch = apvts->getRawParameterValue ("StretchPitch")->load();
    return settings;
}

// Not a mere query: it also notes the length before the job, from which applyProcessedBuffer works
// out how far to move the markers.
BufferProcessingSettings LayerProcessor::collectJobSettings (LayerSound& sound)
{
    lengthBeforeJob = sound.getLoadedSound()->lengthInSeconds;
    return SampleJobRunner::makeSettings (currentJobSettings());
}

// Gives the processor buffers to work on. False means that there is no audio to process; true
// means that the caller may queue its job.
bool LayerProcessor::startJobBatch (LayerSound& sound)
{
    auto* record = sound.getLoadedSound();

    if (record == nullptr || record->audio == nullptr)
        return false;

    if (isJobOutstanding())
        return true;   // queued behind the running batch, on the same private buffers

    // The jobs work on copies; what voices and the waveform read stays untouched until the
    // result is swapped in. Fresh buffers are fully written (copies) before any job reads them.
    jobAudio = std::make_unique<juce::AudioBuffer<float>> (*record->audio);
    // Without stretched audio the processor still gets a buffer, an empty one to write its result
    // to.
    jobProcessedAudio = record->processedAudio != nullptr
                            ? std::make_unique<juce::AudioBuffer<float>> (*record->processedAudio)
                            : std::make_unique<juce::AudioBuffer<float>>();
    // The processor gets bare pointers while the layer keeps ownership, so they must be cleared
    // before jobAudio and jobProcessedAudio are freed.
    bufferProcessor.setBuffers (jobAudio.get(), jobProcessedAudio.get());
    bufferProcessor.setSampleRate (record->sampleRate);
    return true;
}

void LayerProcessor::requestBufferJob (int jobType)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    // Counted ahead of the returns below, so requests that turn out to need no job count as well.
    ++jobRequestCount;

    // The channels mode needs no new audio: the sound picks it up from this value, and just the
    // waveform has to be drawn again.
    if (jobType == jobChannelsMode)
    {
        sound->channelsMode.store ((int) layerState.getProperty (StateIds::ChannelsMode, 0));

        // While a job runs the waveform is rebuilt with its result anyway.
        if (! isJobOutstanding())
            refreshWaveform (false);

        return;
    }

    BufferProcessingSettings settings;

    // A crop maps the markers onto the original audio first.
    if (jobType == jobCrop)
    {
        cropToMarkers();
        return;
    }

    // Relies on the job types being numbered in a row from jobNormalise to jobStretchToggled; a
    // new type has to fit in there or be handled above.
    if (jobType < jobNormalise || jobType > jobStretchToggled)
        return;

    settings = collectJobSettings (*sound);

    // The audio is reversed in place, so each reverse job flips it: only a request that
    // changes the direction the queued jobs leave behind makes one.
    if (jobType == jobReverse && settings.reverse == reversedAfterJobs)
        return;

    if (! startJobBatch (*sound))
        return;

    // Noted after the batch was accepted, so a refused request leaves the direction as it was.
    // Switching reverse on and off again during a batch queues two flips, which cancel out.
    if (jobType == jobReverse)
        reversedAfterJobs = settings.reverse;

    // The settings carry the present ratio, pitch and mode, whatever the job type, so nothing is
    // left over for a later switch-on.
    if (settings.stretchOn)
        stretchStale = false;

    jobRunner.request (jobType, settings);
}

// Cuts the audio to the part between the markers. The state is changed at once and the audio
// follows when the job is done; false means that no crop was queued.
bool LayerProcessor::cropToMarkers()
{
    auto* sound = getLayerSound();

    if (sound == nullptr || isBusy())
        return false;

    auto& record = *sound->getLoadedSound();
    const auto [start, end] = sound->getMarkersSeconds();

    // Refuses a part of a hundredth of a second or less, and one that spans the whole sound, where
    // there is nothing to cut.
    if (end - start <= 0.01 || end - start > totalRange.getLength() - 0.0001 || record.audio == nullptr)
        return false;

    // Markers are seconds of the played audio: on a stretched layer they are mapped back
    // through the ratio, on a reversed one the frames kept are counted from the file's end.
    const int sourceLength = record.audio->getNumSamples();
    const int fromFile = record.sampleRange.isEmpty() ? juce::jmax (0, sourceLength - 4) : record.sampleRange.getLength();
    auto plan = SampleJobRunner::planCrop (start, end, record.sampleRate, currentJobSettings(), sourceLength,
                                           fromFile, record.sampleRange.getStart());

    // The plan is checked before the first change, so an impossible crop leaves markers and slices
    // alone.
    if (! plan.valid)
        return false;

    // The slice borders are seconds of the uncropped audio and mean nothing once it is cut.
    currentSlice = -1;
    slicePoints.clear();

    // The kept part will start at 0: markers at 0.5 and 2 s become 0 and 1.5 s. The envelope is
    // not touched yet; markerResetPending has it refitted once the audio is in.
    setMarkers (0.0, juce::jmax (end - start, 0.0), false);
    record.sampleRange = plan.fileFrames;
    layerState.setProperty (StateIds::IsSlice, true, nullptr);
    layerState.setProperty (StateIds::SliceStart, plan.fileFrames.getStart(), nullptr);
    layerState.setProperty (StateIds::SliceEnd, plan.fileFrames.getEnd(), nullptr);
    markerResetPending = true;
    lengthBeforeJob = record.lengthInSeconds;

    if (! startJobBatch (*sound))
        return false;

    ++jobRequestCount;
    // Tells applyProcessedBuffer to measure the level again, as the loudest sample may have been
    // cut away.
    cropInBatch = true;
    jobRunner.request (jobCrop, plan.settings);
    return true;
}

// Ends a batch: swaps the processed buffers into the sound, then fits length, markers, envelope
// and view to them, and lets notes start again.
void LayerProcessor::applyProcessedBuffer()
{
    auto* sound = getLayerSound();

    // With no sound or no buffers there is nothing to swap in, but the blocked synthesiser still
    // has to be released.
    if (sound == nullptr || jobAudio == nullptr)
    {
        bufferProcessor.setBuffers (nullptr, nullptr);
        jobAudio.reset();
        jobProcessedAudio.reset();
        synth->jobBlocked.store (false);
        return;
    }

    // Nothing reads the old buffers once the waveform's reader has stopped and, under the
    // synthesiser's lock, every voice has been stopped.
    stopWaveformReading();
    auto& record = *sound->getLoadedSound();

    if (cropInBatch)
    {
        // The crop kept part of the audio: its levels are measured again, so that a later
        // normalisation starts from the level of what is left (silence stays at gain 1).
        cropInBatch = false;
        // The ratio is the gain between the level as read and the current one. With 0.5 read and
        // 1.0 now it is 2; if the kept part peaks at 0.6, its level as read is 0.3.
        const float asReadToCurrent = bufferProcessor.getPeak() > 0.0f
                                          ? bufferProcessor.getCurrentLevel() / bufferProcessor.getPeak() : 1.0f;
        const float level = BufferProcessor::absolutePeak (*jobAudio);
        const float asRead = asReadToCurrent > 0.0f && std::isfinite (asReadToCurrent) ? level / asReadToCurrent : level;
        bufferProcessor.setNormalisationState (asRead, level, bufferProcessor.getNormaliseGain());
    }

    {
        // The lock keeps the audio thread out while voices are stopped and pointers exchanged.
        // Swapping pointers is quick; the old buffers are freed after the lock is gone.
        const juce::ScopedLock sl (synth->getSynthLock());
        synth->stopAllVoices (false);
        std::swap (record.audio, jobAudio);
        std::swap (record.processedAudio, jobProcessedAudio);
        record.findEqualChannels();
        record.isProcessed = bufferProcessor.isStretchedValid();
        record.currentPeak = bufferProcessor.getCurrentLevel();
        record.normaliseGain = bufferProcessor.getNormaliseGain();
        updateLengthAndBeats (*sound);
    }

    // The old audio is freed here, on the message thread.
    bufferProcessor.setBuffers (nullptr, nullptr);
    jobAudio.reset();
    jobProcessedAudio.reset();

    const double length = juce::jmax (record.lengthInSeconds, 0.0);
    totalRange = { 0.0, length };
    auto [start, end] = sound->getMarkersSeconds();
    bool visibleReset = false;

    // After a crop the markers already span the kept part, so their distance is its length before
    // the job. Using the uncropped length would shrink the markers a second time.
    if (markerResetPending)
    {
        markerResetPending = false;
        visibleRange = totalRange;
        lengthBeforeJob = end - start;
        sound->refitEnvelopeToMarkers();
        visibleReset = true;
    }

    double scale = 1.0;

    // A new stretch moves everything measured in played seconds by the same factor: if 2 s became
    // 3 s, the scale is 1.5 and a marker at 1 s moves to 1.5 s.
    if (bufferProcessor.isStretchedValid() && lengthBeforeJob > 0.0)
    {
        scale = length / lengthBeforeJob;

        if (! visibleReset)
        {
            visibleRange = { visibleRange.getStart() * scale, visibleRange.getEnd() * scale };

            if (visibleRange.getStart() > visibleRange.getEnd())
                visibleRange = { visibleRange.getEnd(), visibleRange.getEnd() };
        }

        start *= scale;
        end *= scale;
    }

    // Markers always stay inside the new audio.
    start = juce::jlimit (0.0, length, start);
    end = juce::jlimit (start, length, end);
    setMarkers (start, end, false);

    // The envelope is scaled by the same factor as the markers, so its points stay on the same
    // places in the sound.
    if (scale != 1.0)
        sound->scaleEnvelope (scale);

    visibleRange = visibleRange.getIntersectionWith (totalRange);
    lengthBeforeJob = length;
    // Notes are let in again after markers and envelope fit the new audio, not right after the
    // swap.
    synth->jobBlocked.store (false);
    refreshWaveform (false);
}

//==============================================================================
void LayerProcessor::stopWaveformReading()
{
    waveform->releaseSource();
}

// Draws the played audio again in one of three ways: from the file in the background, from the
// buffer in the background, or from the buffer at once. fromFile merely allows the first.
void LayerProcessor::refreshWaveform (bool fromFile)
{
    // Stands before the early returns, because loading methods that turned this off count on it
    // being turned on here.
    treeReactive = true;
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    stopWaveformReading();
    waveformLoading = true;
    auto& record = *sound->getLoadedSound();
    const auto* played = sound->getActiveBuffer();

    if (played == nullptr || played->getNumSamples() == 0)
    {
        waveform->clearChannelData();
        waveformLoading = false;
        return;
    }

    const int mode = (int) layerState.getProperty (StateIds::ChannelsMode, 0);
    const bool mono = mode == 1 && played->getNumChannels() > 1;
    const int n = played->getNumSamples();

    // Levels of samples up to about a minute and a half are taken at once (a few milliseconds),
    // so a pad is not kept busy by its waveform; longer ones are read in the background, from
    // the file itself when it holds exactly what plays (its levels then come from the cache).
    constexpr int immediateLimit = 1 << 22;
    // The limit is 4194304 samples, about 95 s at 44100 Hz or 87 s at 48000 Hz.
    const bool background = n > immediateLimit;

    // The file may stand in for the buffer when nothing has altered the audio: no slice, stretch,
    // mono mix, reverse or normalisation. If the source cannot be opened, the buffer is used after
    // all.
    if (background && fromFile && record.file.existsAsFile() && record.sampleRange.isEmpty()
        && played == record.audio.get() && ! mono && ! isReverseOn()
        && (int) layerState.getProperty (StateIds::NormalizeType, 0) == 0)
    {
        if (waveform->setSource (new juce::FileInputSource (record.file, false)))
            return;
    }

    if (mono)
    {
        // Newly sized, then fully written before the waveform reads it.
        if (monoWaveformBuffer.getNumSamples() != n || monoWaveformBuffer.getNumChannels() != 1)
            monoWaveformBuffer.setSize (1, n);

        // Half of each of the first two channels: 0.8 and 0.2 give 0.5, and the sum cannot exceed
        // the louder one. The buffer is a member, as a background read goes on after this method
        // returns.
        monoWaveformBuffer.clear();
        monoWaveformBuffer.addFrom (0, 0, *played, 0, 0, n, 0.5f);
        monoWaveformBuffer.addFrom (0, 0, *played, 1, 0, n, 0.5f);
        played = &monoWaveformBuffer;
    }

    if (background)
    {
        // Returns with waveformLoading still set; changeListenerCallback clears it when the
        // reading is complete.
        waveform->setBuffer (*played, record.sampleRate, tavi::Waveform::makeBufferHash());
        return;
    }

    waveform->reset (played->getNumChannels(), record.sampleRate, n);
    waveform->addBlock (0, *played, 0, n);
    waveformLoading = false;
}

void LayerProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The waveform may report progress before it is done, so the flag is cleared when everything
    // has been read. Until then isBusy holds back a crop.
    if (source == waveform.get() && waveform->isFullyLoaded())
        waveformLoading = false;
}
