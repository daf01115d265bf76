#include "LayerProcessor.h"

#include "../core/DataManager.h"
#include "../core/ParameterTexts.h"
#include "../core/RimbaltoAudioProcessor.h"
#include "../core/StateIds.h"
#include "../slicer/SliceInfo.h"

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    struct FloatRow { const char* id; float start, end, interval, skew, defaultValue; int textKind; };

    constexpr int filterLowText = 100, filterHighText = 101, plainText = -1;

    // Cut-filter texts: "OFF" at the neutral end, else hertz or kilohertz with two decimals.
    // Typed text reads back through the instrument's frequency parser, so "1.50kHz" gives
    // 1500 Hz, and "OFF" gives the neutral end.
    juce::AudioParameterFloatAttributes filterAttributes (bool lowPass)
    {
        return DataManager::getAttributes (plainText)
            .withStringFromValueFunction ([lowPass] (float value, int) -> juce::String
            {
                if (lowPass ? value > 19999.0f : value < 21.0f)
                    return "OFF";

                return value > 999.0f ? juce::String (value / 1000.0f, 2) + "kHz"
                                      : juce::String (value, 2) + "Hz";
            })
            .withValueFromStringFunction ([lowPass] (const juce::String& text)
            {
                if (text.trim().equalsIgnoreCase ("OFF"))
                    return lowPass ? 20000.0f : 20.0f;

                return ParameterTexts::textToValue (AttFuncType::Frequency, text);
            });
    }

    juce::AudioParameterFloatAttributes attributesFor (int textKind)
    {
        if (textKind == filterLowText)  return filterAttributes (true);
        if (textKind == filterHighText) return filterAttributes (false);
        return DataManager::getAttributes (textKind);
    }

    void addFloat (Layout& layout, const FloatRow& row)
    {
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

const juce::StringArray& LayerProcessor::getParameterIds()
{
    static const juce::StringArray ids { "Volume", "Pan", "Pitch", "Mute", "Solo", "LowPass", "HighPass",
                                         "IsPhaseInvert", "IsReverse", "SampleOffset", "VelocityMin", "VelocityMax",
                                         "StretchIsOn", "StretchRatio", "StretchPitch", "PitchEnvIsOn",
                                         "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" };
    return ids;
}

juce::AudioProcessorValueTreeState::ParameterLayout LayerProcessor::createLayerParameterLayout()
{
    Layout layout;
    addFloat (layout, { "Volume", -100.0f, 12.0f, 0.0f, 3.5f, 0.0f, (int) AttFuncType::Decibels });
    addFloat (layout, { "Pan", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, (int) AttFuncType::Pan });
    addFloat (layout, { "Pitch", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, (int) AttFuncType::Number });
    addBool (layout, "Mute");
    addBool (layout, "Solo");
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
    addFloat (layout, { "PitchEnvT1", 0.0f, 15.0f, 0.0f, 0.2f, 0.5f, (int) AttFuncType::Time });
    addFloat (layout, { "PitchEnvP2", -12.0f, 12.0f, 0.0f, 1.0f, 0.0f, (int) AttFuncType::Number });
    addFloat (layout, { "PitchEnvT2", 0.0f, 15.0f, 0.0f, 0.2f, 0.5f, (int) AttFuncType::Time });
    return layout;
}

//==============================================================================
LayerProcessor::LayerProcessor (RimbaltoAudioProcessor& processor)
    : LayerProcessor (processor.getAppState(), &processor.dataManager)
{
}

LayerProcessor::LayerProcessor (juce::ValueTree appStateToUse, DataManager* dataManagerToUse)
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      appState (appStateToUse),
      dataManager (dataManagerToUse)
{
    apvts = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, StateIds::LayerApvts,
                                                                  createLayerParameterLayout());
    velocityMinParam = dynamic_cast<juce::AudioParameterFloat*> (apvts->getParameter ("VelocityMin"));
    velocityMaxParam = dynamic_cast<juce::AudioParameterFloat*> (apvts->getParameter ("VelocityMax"));

    initStateTree();
    synth = std::make_unique<LayerSynth> (*apvts);

    layerState.addListener (this);
    appState.addListener (this);
    addParameterListeners();
}

LayerProcessor::~LayerProcessor()
{
    // No editor control may stay attached to parameters that are about to go.
    if (dataManager != nullptr)
        dataManager->clearOwnedObjectLists();

    for (const auto& id : getParameterIds())
        apvts->removeParameterListener (id, this);

    appState.removeListener (this);
    layerState.removeListener (this);
    synth.reset();
    apvts.reset();
}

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
    synth->prepare (newSampleRate, maximumBlockSize);
    meterSource.resize (2, juce::roundToInt (newSampleRate * 0.1 / juce::jmax (1, maximumBlockSize)));
}

void LayerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A block in which the message thread holds the synthesiser (a direct trigger, a stop, a
    // sound change) renders nothing for this layer rather than waiting.
    if (! synth->renderBlock (buffer, midi))
        synth->clearPeaks();

    const float peaks[2] { synth->getPeak (0), synth->getPeak (1) };
    const bool silent = juce::approximatelyEqual (peaks[0], 0.0f) && juce::approximatelyEqual (peaks[1], 0.0f);
    meterSource.measureBlock (buffer, silent, false, peaks);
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

int LayerProcessor::startOfflineNote (int voiceMode, int offlineBlockSize)
{
    return synth->startExtraVoice (voiceMode, offlineBlockSize);
}

int LayerProcessor::renderOffline (juce::AudioBuffer<float>& buffer)
{
    constexpr int chunk = 2048;
    const int total = buffer.getNumSamples();
    int rendered = 0;

    while (rendered < total)
    {
        const int n = juce::jmin (chunk, total - rendered);

        if (synth->renderExtraVoice (buffer, rendered, n))
            break;

        rendered += n;
    }

    return rendered;
}

//==============================================================================
bool LayerProcessor::loadFromLoadedSound (std::unique_ptr<LoadedSound> record, const juce::ValueTree& storedLayer,
                                          int midiNote, int midiChannel, const LayerPadBinding& padBinding)
{
    if (record == nullptr)
        return false;

    if (! synth->setSoundFromLoaded (std::move (record), midiNote, midiChannel, padBinding))
        return false;

    treeReactive = false;

    if (storedLayer.isValid())
        applyParametersFromTree (storedLayer);

    auto* sound = getLayerSound();
    applySoundInfoToState (*sound);

    if (storedLayer.isValid())
        applyStateFromTree (storedLayer);
    else
        setMarkers (0.0, juce::jmax (sound->getLengthSeconds(), 0.0), true);

    treeReactive = true;
    return true;
}

bool LayerProcessor::loadFromSoundRecord (const SliceInfo& record, const LayerPadBinding& padBinding)
{
    if (! synth->setSoundFromRecord (record, padBinding))
        return false;

    auto* sound = getLayerSound();

    if (sound == nullptr)
        return false;

    treeReactive = false;
    auto& loaded = *sound->getLoadedSound();

    if (record.folderList != nullptr)
        loaded.folderList = *record.folderList;
    else if (loaded.file.existsAsFile())
        loaded.folderList.scan (loaded.file, LoadedSound::audioFileWildcard);

    slicePoints = record.sliceMarkers != nullptr ? *record.sliceMarkers : std::vector<double>();
    currentSlice = record.sliceIndex;

    if (record.kind == SliceInfo::kindSlice)
    {
        layerState.setProperty (StateIds::IsSlice, record.isSlice, nullptr);
        layerState.setProperty (StateIds::SliceStart, record.sliceStart, nullptr);
        layerState.setProperty (StateIds::SliceEnd, record.sliceEnd, nullptr);
        layerState.setProperty (StateIds::SampleFileAbsolute, record.filePath, nullptr);
        layerState.setProperty (StateIds::Checksum, record.checksum, nullptr);
        layerState.setProperty (StateIds::StretchMode, record.stretchMode, nullptr);
        setPlainParameterValue (*apvts, "StretchIsOn", record.stretchOn ? 1.0f : 0.0f);
        setPlainParameterValue (*apvts, "StretchRatio", record.stretchRatio);
        setPlainParameterValue (*apvts, "StretchPitch", record.stretchPitch);

        const double ratio = record.stretchOn ? (double) record.stretchRatio : 1.0;
        const double length = record.sampleRate > 0.0
                                  ? juce::jmax (0.0, ratio * (record.sliceEnd - record.sliceStart) / record.sampleRate)
                                  : 0.0;
        totalRange = visibleRange = { 0.0, length };
        setMarkers (0.0, length, false);
        sound->setFadeEnvelope (record.fadeIn, record.fadeOut);
    }
    else if (record.kind == SliceInfo::kindLayerCopy)
    {
        if (record.parameterState != nullptr && record.parameterState != apvts.get())
            apvts->replaceState (record.parameterState->copyState());

        if (record.layerTree.isValid() && record.layerTree != layerState)
            layerState.copyPropertiesAndChildrenFrom (record.layerTree, nullptr);

        sound->channelsMode.store ((int) layerState.getProperty (StateIds::ChannelsMode, 0));
        totalRange = record.totalRange;
        visibleRange = record.viewRange;
        beatsSynced = record.beatsSynced;
        numBeats = record.tempoValue;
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
    }
    else
    {
        setMarkers (0.0, juce::jmax (sound->getLengthSeconds(), 0.0), true);
    }

    treeReactive = true;
    return true;
}

void LayerProcessor::fillSoundRecord (SliceInfo& record)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    sound->copyToSoundRecord (record);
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
    record.beatsSynced = beatsSynced;
    record.tempoValue = numBeats.getValue();
    record.sliceIndex = currentSlice;
    record.sliceMarkers = &slicePoints;
}

void LayerProcessor::replaceSampleFromLoaded (std::vector<std::unique_ptr<LoadedSound>>& loadedSounds)
{
    if (loadedSounds.empty() || loadedSounds.front() == nullptr || getLayerSound() == nullptr)
        return;

    treeReactive = false;
    auto previous = synth->replaceLoadedSound (std::move (loadedSounds.front()));
    previous.reset();   // freed here, on the message thread, with no voice left reading it

    auto* sound = getLayerSound();
    const auto range = sound->getLoadedSound()->sampleRange;
    const bool slice = range.getStart() != range.getEnd();

    resetSampleParameters();
    layerState.setProperty (StateIds::IsSlice, slice, nullptr);
    layerState.setProperty (StateIds::SliceStart, slice ? range.getStart() : 0, nullptr);
    layerState.setProperty (StateIds::SliceEnd, slice ? range.getEnd() : 0, nullptr);
    layerState.setProperty (StateIds::NormalizeType, 0, nullptr);
    layerState.setProperty (StateIds::ChannelsMode, 0, nullptr);
    sound->channelsMode.store (0);
    applySoundInfoToState (*sound);
    currentSlice = -1;
    slicePoints.clear();
    setMarkers (0.0, juce::jmax (sound->getLengthSeconds(), 0.0), true);
    treeReactive = true;
}

void LayerProcessor::applySoundInfoToState (LayerSound& sound)
{
    auto* record = sound.getLoadedSound();

    if (record == nullptr)
        return;

    const double length = juce::jmax (record->lengthInSeconds, 0.0);
    totalRange = visibleRange = { 0.0, length };
    numBeats = length * (double) appState.getProperty (StateIds::stateHostBpm, 0.0) / 60.0;

    layerState.setProperty (StateIds::SampleFileAbsolute, record->file.getFullPathName(), nullptr);

    if (record->checksum.isNotEmpty())
        layerState.setProperty (StateIds::Checksum, record->checksum, nullptr);
}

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

//==============================================================================
juce::ValueTree LayerProcessor::getStateTree (bool refresh)
{
    if (refresh)
    {
        auto layerEnv = layerState.getOrCreateChildWithName (StateIds::LayerEnv, nullptr);

        if (auto* sound = getLayerSound())
            sound->writeEnvelopeToTree (layerEnv);

        layerState.setProperty (StateIds::NumBeats, (double) numBeats.getValue(), nullptr);
    }

    return layerState;
}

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

        const float fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        float value = (float) stored.getProperty (id, fallback);

        // A stored value that is not a number takes the default; the range limits the rest.
        if (! std::isfinite (value))
            value = fallback;

        setPlainParameterValue (*apvts, id, value);
    }
}

void LayerProcessor::applyStateFromTree (const juce::ValueTree& stored)
{
    for (const auto* key : { &StateIds::SampleFile, &StateIds::SampleFileAbsolute, &StateIds::Checksum })
        layerState.setProperty (*key, getTreeProperty (stored, *key, {}), nullptr);

    layerState.setProperty (StateIds::IsSlice, (bool) stored.getProperty (StateIds::IsSlice, false), nullptr);

    for (const auto* key : { &StateIds::SliceStart, &StateIds::SliceEnd, &StateIds::NormalizeType,
                             &StateIds::ChannelsMode, &StateIds::StretchMode })
        layerState.setProperty (*key, (int) stored.getProperty (*key, 0), nullptr);

    layerState.setProperty (StateIds::NumBeats, getStateDouble (stored, StateIds::NumBeats), nullptr);

    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    sound->channelsMode.store ((int) layerState.getProperty (StateIds::ChannelsMode, 0));
    const double length = sound->getLengthSeconds();

    if (stored.getProperty (StateIds::SampleEndMarker).toString().isNotEmpty())
    {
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
    treeReactive = ! keepMixSettings;

    auto reset = [this] (const char* id)
    {
        if (auto* parameter = apvts->getParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    };

    for (auto* id : { "Volume", "Pan", "Pitch", "LowPass", "HighPass" })
        reset (id);

    resetSampleParameters();

    if (! keepMixSettings)
        for (auto* id : { "Mute", "Solo", "SampleOffset", "VelocityMin", "VelocityMax" })
            reset (id);

    treeReactive = true;
}

void LayerProcessor::resetSampleParameters()
{
    for (auto* id : { "IsPhaseInvert", "IsReverse", "StretchIsOn", "StretchRatio", "StretchPitch",
                      "PitchEnvIsOn", "PitchEnvP1", "PitchEnvT1", "PitchEnvP2", "PitchEnvT2" })
        if (auto* parameter = apvts->getParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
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

void LayerProcessor::setStretchRatioForBeats (double beats, bool roundBeats)
{
    auto* sound = getLayerSound();

    if (sound == nullptr)
        return;

    const double tempo = appState.getProperty (StateIds::stateHostBpm, 0.0);
    const double length = sound->getLengthSeconds();

    if (tempo <= 0.0 || length <= 0.0)
        return;

    if (roundBeats)
        beats = juce::roundToInt (beats);

    const float ratio = juce::jlimit (0.25f, 4.0f, (float) (beats * 60.0 / tempo / length));

    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts->getParameter ("StretchRatio")))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (ratio));
}

//==============================================================================
bool LayerProcessor::isKitLoading() const
{
    return (bool) appState.getProperty (StateIds::stateKitLoading, false);
}

void LayerProcessor::raiseHiddenChange()
{
    if (! isKitLoading())
        appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
}

void LayerProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (isKitLoading() || ! treeReactive)
        return;

    if (parameterID == "StretchRatio" && beatsSynced)
        beatsSynced = false;

    // Muting or soloing lets the sounding notes of this layer fade instead of cutting them;
    // the pad answers the signal by telling every layer whether one of them is soloed.
    if (parameterID == "Mute" || parameterID == "Solo")
    {
        synth->stopAllVoices (true);
        appState.sendPropertyChangeMessage (StateIds::layerMuteSoloChanged);
    }

    raiseHiddenChange();
}

void LayerProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! treeReactive || isKitLoading())
        return;

    if (tree == layerState)
    {
        // The channels mode acts at once on the sounding notes; the other re-processing
        // requests belong to the layer's sample jobs.
        if (property == StateIds::ChannelsMode)
            if (auto* sound = getLayerSound())
                sound->channelsMode.store ((int) layerState.getProperty (StateIds::ChannelsMode, 0));

        raiseHiddenChange();
        return;
    }

    if (tree == appState && property == StateIds::stateHostBpm)
    {
        const double beats = numBeats.getValue();

        if (beats < 0.000001)
        {
            if (auto* sound = getLayerSound())
                numBeats = sound->getLengthSeconds() * (double) appState.getProperty (StateIds::stateHostBpm, 0.0) / 60.0;

            return;
        }

        beatsSynced = true;
        setStretchRatioForBeats (beats, false);
    }
}
