/*
 * Mixes one bus in place on a buffer that belongs to its owner. Settings reach the audio thread on
 * two ways: host parameters are read through pointers found once by cacheParameters, and the four
 * selectors in busTree are copied into atomics by the tree listener, so that process does not
 * touch a ValueTree. prepareToPlay sets the ramps to their targets and sizes the meter. After that
 * each block is judged silent or not, gets volume and pan, runs through effectChain and has its
 * peaks published. loadState and resetToDefault write to the tree and the parameters, and the same
 * two ways carry the change on.
 */
#include "mixer/BusProcessor.h"
#include "core/ParamIdTexts.h"
#include "core/BlockOps.h"
#include "core/HostEditGate.h"

#include "core/DataManager.h"
#include "core/ParamKeys.h"
#include "core/ParameterIndex.h"
#include "core/StateIds.h"

namespace
{
    // Marks the application state as changed by a setting that is not a host parameter. Nothing is
    // marked while stateKitLoading is true, because the loading itself writes such settings.
    void raiseHiddenChange (juce::ValueTree& appState)
    {
        if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
            appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
    }
}

// The enum in the header indexes busKeys, cachedParameters and rawValues alike. Only the count is
// checked here, so a key added or moved in busKeys needs the same place in the enum.
static_assert (std::size (ParamKeys::busKeys) == BusProcessor::numParameters);

// Compares addresses, not text, so the caller has to pass the ParamKeys constant itself, as
// loadState does with entries of busKeys. An equal string from elsewhere may give false.
bool BusProcessor::isSwitchKey (const char* key) noexcept
{
    return key == ParamKeys::DistortionIsOn || key == ParamKeys::FilterIsOn
        || key == ParamKeys::CompIsOn || key == ParamKeys::TransientIsOn;
}

BusProcessor::BusProcessor (juce::AudioProcessorValueTreeState& mainParameters, juce::ValueTree appStateTree,
                            int index, juce::AudioBuffer<float>& buffer)
    : parameters (mainParameters),
      busBuffer (buffer),
      appState (std::move (appStateTree)),
      busTree (StateIds::Bus),
      busIndex (index)
{
    for (auto& gain : panGains)
    {
        // The ramp is counted in whole samples: 0.005 s at the initial 44100 Hz is 220.5, floored
        // to 220.
        gain.reset ((int) std::floor (rampSeconds * sampleRate));
        gain.setCurrentAndTargetValue (1.0f);
    }

    // The ids come first, because cacheParameters looks the parameters up by them.
    initialiseIds();
    setTreeDefaults();
    cacheParameters();
    volumeGain.setRampDurationSeconds (rampSeconds);

    // Listening starts after the defaults are written, so building a bus raises no hidden change;
    // the mirrored atomics already start at the same 0. JUCE ties a listener to one ValueTree
    // handle, which is why the bus keeps its own appState handle.
    busTree.addListener (this);
    appState.addListener (this);
}

BusProcessor::~BusProcessor()
{
    appState.removeListener (this);
    busTree.removeListener (this);
}

// Once the listener is attached, a value that really changes here also updates its atomic and
// raises the hidden change. JUCE sends no callback for an equal value.
void BusProcessor::setTreeDefaults()
{
    busTree.setProperty (StateIds::Output, 0, nullptr);
    busTree.setProperty (StateIds::WaveShaperType, 0, nullptr);
    busTree.setProperty (StateIds::FilterMode, 0, nullptr);
    busTree.setProperty (StateIds::TransientCliperType, 0, nullptr);
}

void BusProcessor::initialiseIds()
{
    paramIdMap = ParamIdTexts::mapOf (ParamKeys::busKeys, "Bus" + juce::String (busIndex));
}

// Looks the parameters up once, so no block has to search by string. A missing one stops a debug
// build; in a release build its null entry stays, and plainValue, loadState and resetToDefault
// each allow for it.
void BusProcessor::cacheParameters()
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& id = getParamId (ParamKeys::busKeys[i]);
        // The leading :: is needed: inside the class, ParameterIndex alone means the private enum.
        cachedParameters[(size_t) i] = ::ParameterIndex::find (parameters, id);
        rawValues[(size_t) i] = LiveParameterValue (parameters, id);
        jassert (cachedParameters[(size_t) i] != nullptr);
    }
}

// Falls back in steps: the live value, then the parameter's default converted from 0..1 to its own
// range, then 0. A switch without a parameter therefore reads as off, since switchValue asks for
// at least 0.5.
float BusProcessor::plainValue (int parameterIndex) const noexcept
{
    if (const auto& raw = rawValues[(size_t) parameterIndex]; raw != nullptr)
        return raw.load();

    if (auto* parameter = cachedParameters[(size_t) parameterIndex])
        return parameter->convertFrom0to1 (parameter->getDefaultValue());

    return 0.0f;
}

// Carries tree edits over to the audio thread. Only the atomic is clamped: an Output of 20 routes
// as 16, while the tree, and so a saved state, keeps 20.
void BusProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == busTree)
    {
        const int value = (int) tree.getProperty (property, 0);

        if (property == StateIds::Output)
            outputRouting.store (juce::jlimit (0, 16, value));
        else if (property == StateIds::WaveShaperType)
            waveShaperType.store (value);
        else if (property == StateIds::FilterMode)
            filterMode.store (value);
        else if (property == StateIds::TransientCliperType)
            transientClipperType.store (value);

        raiseHiddenChange (appState);
        return;
    }

    // Reacts to a change in either direction, so levels from before the switch do not stay on the
    // meters.
    if (tree == appState && property == StateIds::pluginBypassed)
    {
        outputMeter.clearLevels();
        effectChain.getGainReductionMeter().clearLevels();
    }
}

void BusProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // At least 1, since the meter length below divides by it.
    maximumBlockSize = juce::jmax (1, maximumBlockSize);

    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) maximumBlockSize, 2 };

    effectChain.prepare (spec, filterMode.load());

    // The pan targets are set before the loop, which makes each target the current value. Playback
    // thus starts at the present pan instead of gliding to it.
    currentPan = juce::jlimit (-1.0f, 1.0f, plainValue (panIndex));
    setPanTargets (currentPan);

    for (auto& gain : panGains)
    {
        gain.reset ((int) std::floor (rampSeconds * sampleRate));
        gain.setCurrentAndTargetValue (gain.getTargetValue());
    }

    // The decibels' power only when the volume moved (a NaN never compares equal).
    if (const float volumeDb = plainValue (volumeIndex); ! (volumeDb == currentVolumeDb))
    {
        currentVolumeDb = volumeDb;
        volumeGain.setGainDecibels (volumeDb);
    }
    // Preparing and resetting the gain make it jump to its target, so the volume has to be set
    // before this point.
    volumeGain.prepare (spec);
    volumeGain.setRampDurationSeconds (rampSeconds);
    volumeGain.reset();

    // The second argument is the number of blocks in a tenth of a second: 48000 Hz with blocks of
    // 512 gives 4800 / 512 = 9.375, rounded to 9.
    outputMeter.resize (2, juce::roundToInt (sampleRate * 0.1 / maximumBlockSize));
}

// Silence is judged once, on the input before any gain, and the answer goes to both stages. A
// silent block still passes through them so that ramps and settings move on, but its levels are
// reported as 0. An early return leaves the last levels standing.
void BusProcessor::process (juce::AudioBuffer<float>& hostBuffer, juce::int64 meterTimeMs) noexcept
{
    const int numSamples = juce::jmin (hostBuffer.getNumSamples(), busBuffer.getNumSamples());

    if (numSamples <= 0 || busBuffer.getNumChannels() < 2)
        return;

    juce::dsp::AudioBlock<float> whole (busBuffer);
    auto block = whole.getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) numSamples);

    const float peak = juce::jmax (BlockOps::peak (busBuffer, 0, 0, numSamples), BlockOps::peak (busBuffer, 1, 0, numSamples));
    const bool silent = juce::approximatelyEqual (peak, 0.0f);

    applyVolumePan (block, silent);
    processFxChain (block, silent);

    for (int channel = 0; channel < 2; ++channel)
        outputLevels[(size_t) channel].store (silent ? 0.0f : BlockOps::peak (busBuffer, channel, 0, numSamples));

    outputMeter.stampMeasurement (meterTimeMs);

    // The atomics are already stored, so getOutputLevel stays current while the meter is
    // suspended.
    if (outputMeter.isSuspended())
        return;

    for (int channel = 0; channel < juce::jmin (2, outputMeter.getNumChannels()); ++channel)
    {
        const float level = silent ? 0.0f : outputLevels[(size_t) channel].load();
        outputMeter.getChannel (channel).setLevels (meterTimeMs, level, level, outputMeter.peakHoldTimeMs, outputMeter.levelHoldTimeMs);
    }

    if (! silent)
        outputMeter.markRepaint();
}

// Expects pan within -1..1, which both callers ensure by clamping; beyond that a square root would
// turn NaN. A pan of 0.5 gives position 0.75, so left is 1.414 * 0.5 = 0.707 and right 1.414 *
// 0.866 = 1.225. The squares of the two gains add up to 2 at each position.
void BusProcessor::setPanTargets (float pan) noexcept
{
    // Square-root 3 dB law: unity on both sides at the centre, sqrt 2 on one side at the ends.
    const float position = 0.5f * (pan + 1.0f);
    panGains[0].setTargetValue (juce::MathConstants<float>::sqrt2 * std::sqrt (1.0f - position));
    panGains[1].setTargetValue (juce::MathConstants<float>::sqrt2 * std::sqrt (position));
}

// Volume goes over both channels with one gain, then each side gets its own pan gain. New targets
// are set before the silent branch, so a move made during silence is not lost. currentVolumeDb
// starts as NaN, so the first reading is taken whatever it is.
void BusProcessor::applyVolumePan (juce::dsp::AudioBlock<float>& block, bool silent) noexcept
{
    // The decibels' power only when the volume moved (a NaN never compares equal).
    if (const float volumeDb = plainValue (volumeIndex); ! (volumeDb == currentVolumeDb))
    {
        currentVolumeDb = volumeDb;
        volumeGain.setGainDecibels (volumeDb);
    }

    const float pan = juce::jlimit (-1.0f, 1.0f, plainValue (panIndex));

    if (pan != currentPan)
    {
        currentPan = pan;
        setPanTargets (pan);
    }

    // A silent block still takes its length off the ramps: a fader moved while nothing plays
    // has reached its level when the next sound arrives, instead of gliding from the old one
    // over that sound's first 5 ms. Zeros stay zeros through the gain.
    if (silent)
    {
        // juce::dsp::Gain has no skip, so its ramp is advanced by running it over the zeros. The
        // pan smoothers can skip: a ramp of 220 samples has 156 left after a block of 64.
        if (volumeGain.isSmoothing())
        {
            juce::dsp::ProcessContextReplacing<float> context (block);
            volumeGain.process (context);
        }
        for (auto& panGain : panGains)
            panGain.skip ((int) block.getNumSamples());
        return;
    }

    // A gain that holds still multiplies every sample by the same value, as the smoothers'
    // per-sample values would; unity changes no sample at all.
    const auto numSamples = (int) block.getNumSamples();

    if (volumeGain.isSmoothing())
    {
        juce::dsp::ProcessContextReplacing<float> context (block);
        volumeGain.process (context);
    }
    else if (const float gain = volumeGain.getGainLinear(); gain != 1.0f)
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            BlockOps::multiply (block.getChannelPointer (channel), gain, numSamples);
    }

    for (size_t channel = 0; channel < 2; ++channel)
    {
        auto& panGain = panGains[channel];

        // Multiplying by a smoother draws one value per sample and so advances it. Each side is
        // therefore a single-channel block with a smoother of its own.
        if (panGain.isSmoothing())
            block.getSingleChannelBlock (channel).multiplyBy (panGain);
        else
            BlockOps::multiply (block.getChannelPointer (channel), panGain.getTargetValue(), numSamples);
    }
}

// Refills the one chainSettings object for each block, so a change takes effect at the next block.
// Selectors come from the mirrored atomics, all else from the parameters.
void BusProcessor::processFxChain (juce::dsp::AudioBlock<float>& block, bool silent) noexcept
{
    auto& settings = chainSettings;

    settings.distortionOn = switchValue (distortionIsOnIndex);
    settings.bitCrusherBits = plainValue (bitCrusherBitsIndex);
    settings.bitCrusherRate = plainValue (bitCrusherRateIndex);
    settings.waveShaperDrive = plainValue (waveShaperDriveIndex);
    settings.waveShaperType = waveShaperType.load();
    settings.ringFreq = plainValue (ringFreqIndex);
    settings.ringDepth = plainValue (ringDepthIndex);

    settings.filterOn = switchValue (filterIsOnIndex);
    settings.filterMode = filterMode.load();
    settings.filterCut = plainValue (filterCutIndex);
    settings.filterRes = plainValue (filterResIndex);
    settings.filterDrive = plainValue (filterDriveIndex);

    settings.compOn = switchValue (compIsOnIndex);
    settings.compThreshold = plainValue (compThresholdIndex);
    settings.compRatio = plainValue (compRatioIndex);
    settings.compAttack = plainValue (compAttackIndex);
    settings.compRelease = plainValue (compReleaseIndex);
    settings.compMakeup = plainValue (compMakeupIndex);

    settings.transientOn = switchValue (transientIsOnIndex);
    settings.transientAttack = plainValue (transientAttackIndex);
    settings.transientSustain = plainValue (transientSustainIndex);
    settings.transientGain = plainValue (transientGainIndex);
    settings.transientClipperType = transientClipperType.load();

    // A view of the block's two channels and samples; it refers to the bus buffer, no copy.
    std::array<float*, 2> channels { block.getChannelPointer (0), block.getChannelPointer (1) };
    // Writes through the view land in busBuffer, so the peaks that process takes afterwards are
    // those behind the effects.
    juce::AudioBuffer<float> view (channels.data(), 2, (int) block.getNumSamples());
    effectChain.process (view, silent, false, settings, nullptr);
}

// Replaces out with a detached copy of the tree and adds the parameters in plain units. The names
// are the bare keys without the bus number, which are the names loadState asks for.
juce::ValueTree& BusProcessor::getState (juce::ValueTree& out) const
{
    out = busTree.createCopy();

    for (int i = 0; i < numParameters; ++i)
        out.setProperty (juce::Identifier (ParamKeys::busKeys[i]), plainValue (i), nullptr);

    return out;
}

// Whatever saved lacks goes to its default: 0 for a selector, the parameter's own default
// otherwise. An empty tree thus acts as a reset.
void BusProcessor::loadState (const juce::ValueTree& saved, bool withParameters)
{
    for (const auto& property : { StateIds::Output, StateIds::WaveShaperType, StateIds::FilterMode, StateIds::TransientCliperType })
        busTree.setProperty (property, (int) saved.getProperty (property, 0), nullptr);

    if (! withParameters)
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = cachedParameters[(size_t) i];

        if (parameter == nullptr)
            continue;

        const char* keyName = ParamKeys::busKeys[i];
        const juce::Identifier key (keyName);
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        float value = defaultValue;

        if (saved.hasProperty (key))
        {
            const auto& stored = saved.getProperty (key);
            // A switch is converted through bool, so a stored text "true" counts as on, where a
            // float conversion would give 0. Any non-zero number becomes exactly 1.
            value = isSwitchKey (keyName) ? ((bool) stored ? 1.0f : 0.0f) : (float) stored;
        }

        // A NaN or infinity from a saved state is replaced by the default before it can reach the
        // parameter.
        setPlainParameterValue (parameters, getParamId (keyName), std::isfinite (value) ? value : defaultValue);
    }
}

void BusProcessor::resetToDefault()
{
    setTreeDefaults();

    // The defaults are passed on in their 0..1 form here, while loadState works with plain values.
    for (auto* parameter : cachedParameters)
        if (parameter != nullptr)
            setEngineParameter (*parameter, parameter->getDefaultValue());
}
