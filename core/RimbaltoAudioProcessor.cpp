#include "core/RimbaltoAudioProcessor.h"
#include "gui/browser/SamplePreviewSource.h"
#include "gui/editor/RimbaltoAudioProcessorEditor.h"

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
    formatManager.registerBasicFormats();
    scratchBuffer = std::make_unique<juce::AudioBuffer<float>> (2, 1024);
    readPreviewOutputBus();

    appState.addListener (this);
    prefTree.addListener (this);

    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            mainApvts->addParameterListener (withId->paramID, this);

    globalVolume = dynamic_cast<juce::AudioParameterFloat*> (mainApvts->getParameter ("GlobalVolume"));
    jassert (globalVolume != nullptr);

    seqSync = midiManager.getSequencerParameter ("SeqSync");
    seqPlayManual = midiManager.getSequencerParameter ("SeqPlayManual");
    seqBpmManual = midiManager.getSequencerParameter ("SeqBpmManual");

    masterGain.setRampDurationSeconds (0.005);
}

RimbaltoAudioProcessor::~RimbaltoAudioProcessor()
{
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            mainApvts->removeParameterListener (withId->paramID, this);

    prefTree.removeListener (this);
    appState.removeListener (this);
    scratchBuffer.reset();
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
    currentSampleRate = sampleRate;
    currentBlockSize = maximumBlockSize;
    midiCopy.ensureSize (8192);

    if (auto* source = previewSource.load())
        source->prepareToPlay (maximumBlockSize, sampleRate);

    slicerProcessor.prepareToPlay (sampleRate, maximumBlockSize);
    midiManager.prepareToPlay (sampleRate, maximumBlockSize);
    padsManager.prepareToPlay (sampleRate, maximumBlockSize);
    masterSendsManager.prepareToPlay (sampleRate, maximumBlockSize);

    if (scratchBuffer->getNumSamples() != maximumBlockSize)
        scratchBuffer->setSize (2, juce::jmax (1, maximumBlockSize));

    if (sampleRate > 0.0)
    {
        // dsp::Gain keeps its ramp length in seconds and sets the step count from the rate.
        masterGain.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 });
        masterGain.setGainDecibels (globalVolume->get());
        masterGain.reset();
    }
}

void RimbaltoAudioProcessor::processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& hostMidi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = block.getNumSamples();

    settings.audioBlockSeen.store (true);
    settings.velocityTable.trySwapPendingTable();

    // Transport: follow the host only in the plug-in with "SeqSync" on.
    auto* playHead = getPlayHead();
    const float syncValue = seqSync != nullptr ? seqSync->load() : 0.0f;
    const bool syncOff = isStandalone() || ! (syncValue >= 0.5f);
    const double bpmManual = seqBpmManual != nullptr ? (double) seqBpmManual->load() : 120.0;
    bool hostPlaying = false;

    if (playHead != nullptr)
    {
        if (auto position = playHead->getPosition())
        {
            settings.hostTempo.store (position->getBpm().orFallback (bpmManual));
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
        settings.hostTempo.store (bpmManual);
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
    const int bus = slicerProcessor.getOutputBus();
    if (! juce::isPositiveAndBelow (bus, getBusCount (false)))
        return;

    auto busBuffer = getBusBuffer (block, false, bus);
    if (busBuffer.getNumChannels() == 2)
        slicerProcessor.processBlock (busBuffer, midi);
}

void RimbaltoAudioProcessor::renderPreviewSource (juce::AudioBuffer<float>& block) noexcept
{
    auto* source = previewSource.load();
    if (source == nullptr || ! source->isPreviewActive())
        return;

    const int bus = isStandalone() ? 0 : juce::jlimit (0, numHostOutputBuses - 1, previewOutputBus.load());
    if (! juce::isPositiveAndBelow (bus, getBusCount (false)))
        return;

    const int numSamples = juce::jmin (block.getNumSamples(), scratchBuffer->getNumSamples());
    juce::AudioBuffer<float> view (scratchBuffer->getArrayOfWritePointers(), 2, numSamples);
    view.clear();
    source->renderPreview (view);

    auto target = getBusBuffer (block, false, bus);
    if (target.getNumChannels() > 0)
        target.addFrom (0, 0, view, 0, 0, numSamples);
    if (target.getNumChannels() > 1)
        target.addFrom (1, 0, view, 1, 0, numSamples);
}

void RimbaltoAudioProcessor::applyMasterGain (juce::AudioBuffer<float>& block) noexcept
{
    const float volumeDb = globalVolume->get();
    masterGain.setGainLinear (volumeDb <= -100.0f ? 0.0f : juce::Decibels::decibelsToGain (volumeDb, -100.0f));

    if (block.getNumSamples() > 0 && block.getNumChannels() > 0)
    {
        juce::dsp::AudioBlock<float> audio (block);
        masterGain.process (juce::dsp::ProcessContextReplacing<float> (audio));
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
            juce::FloatVectorOperations::clip (block.getWritePointer (ch), block.getReadPointer (ch),
                                               -outputClipLevel, outputClipLevel, block.getNumSamples());
    }
}

void RimbaltoAudioProcessor::setPreviewSource (SamplePreviewSource* source)
{
    if (source != nullptr)
        source->prepareToPlay (currentBlockSize > 0 ? currentBlockSize : 1024,
                               currentSampleRate > 0.0 ? currentSampleRate : 44100.0);
    previewSource.store (source);
}

void RimbaltoAudioProcessor::clearPreviewSource()
{
    previewSource.store (nullptr);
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

void RimbaltoAudioProcessor::parameterChanged (const juce::String&, float)
{
    if (! kitLoading.load())
        settings.kitChanged.exchange (true);
}

void RimbaltoAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == appState && property == StateIds::stateKitLoading)
        kitLoading.exchange ((bool) tree.getProperty (StateIds::stateKitLoading, false));
    else if (tree == prefTree && property == StateIds::BrowserOutput)
        readPreviewOutputBus();
}

juce::AudioProcessorEditor* RimbaltoAudioProcessor::createEditor()
{
    return new RimbaltoAudioProcessorEditor (*this);
}

void RimbaltoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (StateIds::FullStateTree);
    state.appendChild (mainApvts->copyState(), nullptr);
    juce::ValueTree stateVars (StateIds::StateVars);
    stateVars.setProperty (StateIds::Version, 2000, nullptr);
    state.appendChild (stateVars, nullptr);

    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void RimbaltoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto restored = juce::ValueTree::readFromData (data, (size_t) sizeInBytes);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        restoreStateOnMessageThread (restored);
        return;
    }

    juce::WeakReference<RimbaltoAudioProcessor> weakThis (this);
    juce::MessageManager::callAsync ([weakThis, restored]
    {
        if (auto* processor = weakThis.get())
            processor->restoreStateOnMessageThread (restored);
    });
}

void RimbaltoAudioProcessor::restoreStateOnMessageThread (const juce::ValueTree& restored)
{
    auto stateVars = restored.getChildWithName (StateIds::StateVars);
    if (! restored.hasType (StateIds::FullStateTree) || (int) stateVars.getProperty (StateIds::Version, 0) != 2000)
    {
        settings.showAlert ("Problem with saved state!", false, 0);
        return;
    }

    auto parameters = restored.getChildWithName (mainApvts->state.getType());
    if (parameters.isValid())
        mainApvts->replaceState (parameters);
}

juce::String RimbaltoAudioProcessor::getNameForMidiNoteNumber (int note, int)
{
    if (note == 11)
        return "Seq MUTE";
    if (note >= 12 && note <= 27 && (bool) prefTree.getProperty (StateIds::ShowPatternNamesInHost, true))
        return "Pattern " + juce::String (note - 11);
    return {};
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new RimbaltoAudioProcessor();
}
