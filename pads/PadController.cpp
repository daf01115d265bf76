#include "pads/PadController.h"
#include "core/RimbaltoAudioProcessor.h"
#include "layers/SpectrumAnalyzerProcessor.h"

namespace
{
    float decibelsToGain (float decibels) noexcept
    {
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    // Multiplies every channel by a linear ramp from `from` to `to` - (to - from)/n.
    void applyLinearRamp (juce::AudioBuffer<float>& buffer, int numSamples, float from, float to) noexcept
    {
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

juce::Colour readColourProperty (const juce::ValueTree& prefTree, const juce::String& fallbackText)
{
    auto text = prefTree.getProperty (StateIds::DefaultPadColor, fallbackText).toString();
    if (text.length() <= 7)
        text = "ff" + text;
    if (text.length() != 8)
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
      prefTree (p.getPrefTree()),
      equaliser (p)
{
    index.store (padIndex);
    colour = readColourProperty (prefTree, "00000000");
    idSuffix = juce::String (padIndex);
    midiNote.store (padIndex + 36);

    initialiseIds();
    resetToDefaults (true);
    cacheParameters();

    layersGain.setRampDurationSeconds (0.005);
    volumeGain.setRampDurationSeconds (0.005);
    panLeft.reset (sampleRate, 0.005);
    panRight.reset (sampleRate, 0.005);

    filterModulation.noteOnSignal = &noteOnSignal;
    filterModulation.noteOffSignal = &noteOffSignal;
    filterModulation.stepValues = stepValues;

    parameters.addParameterListener (getParamId (ParamKeys::Mute), this);
    padTree.addListener (this);
    appState.addListener (this);
}

PadController::~PadController()
{
    parameters.removeParameterListener (getParamId (ParamKeys::Mute), this);
    appState.removeListener (this);
    padTree.removeListener (this);
}

void PadController::initialiseIds()
{
    for (auto* key : ParamKeys::padKeys)
        paramIdMap[key] = juce::String (key) + idSuffix;
}

void PadController::cacheParameters()
{
    for (size_t i = 0; i < numCachedParams; ++i)
    {
        auto* value = parameters.getRawParameterValue (getParamId (cachedKeys[i]));
        jassert (value != nullptr);
        cachedParams[i].store (value);
    }
}

float PadController::readParameter (const char* key) const noexcept
{
    for (size_t i = 0; i < numCachedParams; ++i)
        if (cachedKeys[i] == key)
            return cached ((CachedParam) i);
    return 0.0f;
}

bool PadController::isSilenced() const noexcept
{
    return ! cachedSwitch (cSolo) && (cachedSwitch (cMute) || otherPadSoloed.load());
}

//==============================================================================
void PadController::prepareToPlay (double newSampleRate, int newBlockSize)
{
    if (padBuffer.getNumSamples() != newBlockSize)
        padBuffer.setSize (2, juce::jmax (1, newBlockSize));

    roundRobinCounter.store (0);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    fxChain.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 }, filterMode.load());

    juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, blockSize), 2 };
    layersGain.prepare (spec);
    volumeGain.prepare (spec);
    layersGain.setGainLinear (decibelsToGain (cached (cLayersSumGain)));
    volumeGain.setGainLinear (decibelsToGain (cached (cVolume)));
    layersGain.reset();
    volumeGain.reset();
    panLeft.reset (sampleRate, 0.005);
    panRight.reset (sampleRate, 0.005);

    padMeter.resize (2, tavi::LevelMeterSource::rmsWindowFor (sampleRate, blockSize));
    equaliser.prepareToPlay (sampleRate, blockSize);
}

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

void PadController::process (juce::AudioBuffer<float>& destination, juce::MidiBuffer& midi, bool transportPlaying) noexcept
{
    juce::ignoreUnused (transportPlaying);

    if (suspended.load())
        return;

    if (ownVelocityTable != nullptr)
        ownVelocityTable->trySwapPendingTable();

    const int n = juce::jmin (destination.getNumSamples(), padBuffer.getNumSamples());
    const bool canRender = destination.getNumChannels() == 2 && ! offlineRenderRunning.load();

    if (canRender)
    {
        juce::AudioBuffer<float> block (padBuffer.getArrayOfWritePointers(), 2, n);
        block.clear();

        bool hasSources = false;
        if (auto* signal = injectedSignal.load())
        {
            hasSources = true;
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, *signal, juce::jmin (ch, signal->getNumChannels() - 1), 0,
                                juce::jmin (n, signal->getNumSamples()));
        }

        bool silent = true;
        if (hasSources)
            silent = block.getMagnitude (0, n) <= std::numeric_limits<float>::min();

        layersGain.setGainLinear (decibelsToGain (cached (cLayersSumGain)));
        if (! silent)
        {
            juce::dsp::AudioBlock<float> audio (block);
            layersGain.process (juce::dsp::ProcessContextReplacing<float> (audio));
        }

        fillEffectSettings();
        fxChain.process (block, silent, false, fxSettings, &filterModulation);
        equaliser.processIfActive (block, midi, silent);
        processOutputStage (block, silent);

        if (fadeOutRequested.load() && ! silent)
            applyLinearRamp (block, n, 1.0f, 0.0f);

        if (hasSources && ! silent)
            for (int ch = 0; ch < 2; ++ch)
                destination.addFrom (ch, 0, block, ch, 0, n);

        for (int ch = 0; ch < 2; ++ch)
            blockLevels[(size_t) ch] = silent ? 0.0f : block.getMagnitude (ch, 0, n);

        padMeter.measureBlock (block, silent, false, blockLevels.data());

        if (auto* analyser = spectrumAnalyser.load())
            analyser->pushSamples (block, 0, 2);
    }

    if (fadeOutRequested.load())
    {
        fadeOutRequested.store (false);
        suspended.store (true);
        fadeDone.signal();
    }
}

void PadController::processOutputStage (juce::AudioBuffer<float>& buffer, bool silent) noexcept
{
    const int n = buffer.getNumSamples();
    const float pan = juce::jlimit (-1.0f, 1.0f, cached (cPan));
    const float p = (pan + 1.0f) * 0.5f;
    panLeft.setTargetValue (std::sqrt (1.0f - p) * juce::MathConstants<float>::sqrt2);
    panRight.setTargetValue (std::sqrt (p) * juce::MathConstants<float>::sqrt2);
    volumeGain.setGainLinear (decibelsToGain (cached (cVolume)));

    if (silent && ! volumeGain.isSmoothing() && ! panLeft.isSmoothing() && ! panRight.isSmoothing())
        return;

    const bool audible = cachedSwitch (cSolo) || (! cachedSwitch (cMute) && ! otherPadSoloed.load());
    if (! audible)
    {
        if (outputGateClosed)
        {
            buffer.clear();
            return;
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
    for (int k = 0; k < n; ++k)
    {
        left[k] *= panLeft.getNextValue();
        right[k] *= panRight.getNextValue();
    }

    juce::dsp::AudioBlock<float> audio (buffer);
    volumeGain.process (juce::dsp::ProcessContextReplacing<float> (audio));

    // Each send takes the post-fader signal twice: stored kits are balanced on that level.
    for (int send = 0; send < 2; ++send)
    {
        const float g = decibelsToGain (cached (send == 0 ? cPadSend1 : cPadSend2));
        mixer.addToSend (send, buffer, g);
        mixer.addToSend (send, buffer, g);
    }
}

void PadController::resetMeters() noexcept
{
    padMeter.clearLevels();
    fxChain.getGainReductionMeter().clearLevels();
}

//==============================================================================
void PadController::resetToDefaults (bool resetOutput)
{
    padTree.setProperty (StateIds::PadName, juce::String(), nullptr);
    padTree.setProperty (StateIds::IsCustomName, false, nullptr);
    colour = readColourProperty (prefTree, "00000000");
    padTree.setProperty (StateIds::PadColor, juce::String::toHexString ((int) colour.getARGB()), nullptr);
    padTree.setProperty (StateIds::VoiceMode, 0, nullptr);
    padTree.setProperty (StateIds::PlayMode, 0, nullptr);
    holdMode.store (false);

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
    if (ownVelocityTable == nullptr)
    {
        ownVelocityTable = std::make_unique<VelocityLookupTable>();
        ownVelocityTable->initialise (0.0f);
    }
    ownVelocityTable->setCurve (0.0f);

    if (resetOutput)
    {
        padTree.setProperty (StateIds::Output, 0, nullptr);
        output.store (0);
    }
}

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
    else if (key == StateIds::PlayMode)        holdMode.store (intValue != 0);
    else if (key == StateIds::LayerMode)       layerMode.store (juce::jlimit (0, 4, intValue));
    else if (key == StateIds::LayerIndex)      activeLayer.store (juce::jlimit (-1, juce::jmax (-1, getNumLayers() - 1), intValue));
    else if (key == StateIds::Cut)             cutGroup.store (juce::jlimit (0, 16, intValue));
    else if (key == StateIds::CutBy)           chokedBy.store (juce::jlimit (0, 16, intValue));
    else if (key == StateIds::Trigger)         linkedPad.store (juce::jlimit (0, 64, intValue));
    else if (key == StateIds::WaveShaperType)  waveShaperType.store (intValue);
    else if (key == StateIds::FilterMode)      filterMode.store (intValue);
    else if (key == StateIds::TransientCliperType) transientClipperType.store (intValue);
    else if (key == StateIds::VelocityCurve)
    {
        if (ownVelocityTable != nullptr)
            ownVelocityTable->setCurve (juce::jlimit (-1.0f, 1.0f, (float) value));
    }
    else if (key == StateIds::Output)          output.store (juce::jlimit (0, 20, intValue));
}

void PadController::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == padTree)
    {
        applyProperty (property, tree.getProperty (property, 0));
        if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
            appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
        return;
    }

    if (tree == appState && property == StateIds::layerMuteSoloChanged)
    {
        if ((int) appState.getProperty (StateIds::guiActivePad, 0) != index.load())
            return;
        appState.sendPropertyChangeMessage (StateIds::guiUpdateLayersMuteSoloIndicators);
    }
}

void PadController::parameterChanged (const juce::String& parameterID, float)
{
    if (applyingMove || applyingPaste)
        return;
    if (parameterID == getParamId (ParamKeys::Mute))
        settings.postGuiRepaint (StateIds::guiRepaintPads);
}

//==============================================================================
bool PadController::getFlash (bool noteHeld) noexcept
{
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
    midiNote.store (juce::jlimit (0, 127, note));
}

void PadController::setLayerStartSmoothing (double) {}
void PadController::setLayerEndSmoothing (double) {}

void PadController::setHumanizeOffsets (float, float, float, float, float) noexcept {}

void PadController::setLayersArmed (const juce::BigInteger&) noexcept {}

void PadController::triggerNote (bool on, float) noexcept
{
    if (isEmpty())
        return;
    gate.store (on);
    (on ? noteOnSignal : noteOffSignal).store (true);
}

void PadController::stopAllVoices() noexcept
{
    gate.store (false);
}
