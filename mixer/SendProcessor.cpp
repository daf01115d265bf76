/*
 * Runs one send over its stereo buffer in place: process() adds the chained input, then hands the
 * block to the feedback delay, the reverb or the copy to a host output bus. addToMaster is a
 * separate step for the caller. Parameters are read live through plainValue in each block, while
 * type and output bus live in sendTree, whose listener mirrors them into atomics for the audio
 * thread. Loading a state writes to the same tree and parameters. prepareToPlay must come before
 * the first block, since it allocates the delay lines.
 */
#include "mixer/SendProcessor.h"
#include "core/ParamIdTexts.h"
#include "core/HostEditGate.h"

#include "core/DataManager.h"
#include "core/NoteDivisions.h"
#include "core/ParamKeys.h"
#include "core/ParameterIndex.h"
#include "core/StateIds.h"

namespace
{
    constexpr double delayTimeSmootherHz = 10.0;
    constexpr double feedbackRampSeconds = 0.05;

    // While a kit is loading the flag stays as it is, so the load's own tree changes raise
    // nothing.
    void raiseHiddenChange (juce::ValueTree& appState)
    {
        if (! (bool) appState.getProperty (StateIds::stateKitLoading, false))
            appState.setProperty (StateIds::stateHiddenParamChanged, true, nullptr);
    }

    // -100 dB and below give true silence, and so does NaN, as the comparison fails for it; -6 dB
    // gives about 0.5.
    float decibelsToGainWithFloor (float decibels) noexcept
    {
        return decibels > -100.0f ? juce::Decibels::decibelsToGain (decibels, -100.0f) : 0.0f;
    }
}

// Only the number is checked here. The order of sendKeys must also follow the ParameterIndex enum,
// since both index the same arrays.
static_assert (std::size (ParamKeys::sendKeys) == SendProcessor::numParameters);

SendProcessor::SendProcessor (juce::AudioProcessorValueTreeState& mainParameters, juce::ValueTree appStateTree,
                              const HostOutputRouter& outputs, int index,
                              juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& master)
    : parameters (mainParameters),
      sendBuffer (buffer),
      masterBuffer (master),
      hostOutputs (outputs),
      appState (std::move (appStateTree)),
      sendTree (StateIds::Send),
      sendIndex (index)
{
    delay.timeSmoother.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    // At 10 Hz the time constant is about 16 ms, so a changed delay time glides instead of
    // jumping, which would click.
    delay.timeSmoother.setCutoffFrequency (delayTimeSmootherHz);
    delay.lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    delay.highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    delay.outputGain.setRampDurationSeconds (0.0);

    reverbEngine.settings.wetLevel = 1.0f;
    reverbEngine.settings.dryLevel = 0.0f;
    reverbEngine.settings.freezeMode = 0.0f;
    reverbEngine.settings.roomSize = 0.5f;
    reverbEngine.settings.damping = 0.5f;
    reverbEngine.settings.width = 1.0f;
    reverbEngine.lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
    reverbEngine.outputGain.setRampDurationSeconds (0.0);

    // The order matters: the cache looks parameters up by the IDs made first, and the tree
    // listener joins after the defaults are set, so construction raises no hidden change.
    initialiseIds();
    cacheParameters();
    setTreeDefaults();
    sendTree.addListener (this);
    parameters.addParameterListener (getParamId (ParamKeys::sendKeys[sendIsOnIndex]), this);
}

SendProcessor::~SendProcessor()
{
    parameters.removeParameterListener (getParamId (ParamKeys::sendKeys[sendIsOnIndex]), this);
    sendTree.removeListener (this);
}

// A refusal by populate during a preparation needs no retry here, as prepareToPlay calls this
// itself once the new line stands.
void SendProcessor::mapDelayLineIfInUse()
{
    if (isOn() && sendType.load() == 0)
        delay.line.populate();
}

void SendProcessor::parameterChanged (const juce::String&, float newValue)
{
    // Switched on by the user or a restore on the message thread; a host's automation on its
    // audio thread leaves the pages to map as they are written.
    if (newValue >= 0.5f && juce::MessageManager::existsAndIsCurrentThread())
        mapDelayLineIfInUse();
}

void SendProcessor::initialiseIds()
{
    paramIdMap = ParamIdTexts::mapOf (ParamKeys::sendKeys, juce::String (sendIndex));
}

void SendProcessor::cacheParameters()
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& id = getParamId (ParamKeys::sendKeys[i]);
        cachedParameters[(size_t) i] = ::ParameterIndex::find (parameters, id);
        rawValues[(size_t) i] = LiveParameterValue (parameters, id);
        jassert (cachedParameters[(size_t) i] != nullptr);
    }
}

void SendProcessor::setTreeDefaults()
{
    sendTree.setProperty (StateIds::SendType, 0, nullptr);
    sendTree.setProperty (StateIds::Output, 0, nullptr);
}

float SendProcessor::plainValue (int parameterIndex) const noexcept
{
    if (const auto& raw = rawValues[(size_t) parameterIndex]; raw != nullptr)
        return raw.load();

    // A layout without this parameter: behave as its default.
    if (auto* parameter = cachedParameters[(size_t) parameterIndex])
        return parameter->convertFrom0to1 (parameter->getDefaultValue());

    return 0.0f;
}

bool SendProcessor::isOn() const noexcept
{
    return plainValue (sendIsOnIndex) >= 0.5f;
}

void SendProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 };

    // Delay
    delay.maxDelaySamples = (int) (maxDelaySeconds * sampleRate);
    delay.line.setMaximumDelayInSamples (delay.maxDelaySamples);
    delay.line.prepare();
    // Must follow prepare, which replaces the memory: mapping earlier would touch the old block.
    mapDelayLineIfInUse();
    delay.timeSmoother.prepare (spec);
    delay.lowPass.prepare (spec);
    delay.highPass.prepare (spec);
    delay.outputGain.prepare (spec);

    for (auto& gain : delay.feedbackGain)
    {
        gain.reset (sampleRate, feedbackRampSeconds);
        gain.setCurrentAndTargetValue (gain.getTargetValue());
    }

    delay.line.reset();
    // The smoother restarts at 0, so the delay time glides up from 0 to its target when processing
    // begins.
    delay.timeSmoother.reset();
    delay.lowPass.reset();
    delay.highPass.reset();
    delay.outputGain.reset();
    delay.lastFeedback = { 0.0f, 0.0f };

    // Reverb
    reverbEngine.maxPredelaySamples = (int) (maxPredelaySeconds * sampleRate);
    reverbEngine.predelay.setMaximumDelayInSamples (reverbEngine.maxPredelaySamples);
    reverbEngine.predelay.prepare();
    reverbEngine.lowPass.prepare (spec);
    reverbEngine.outputGain.prepare (spec);
    reverbEngine.reverb.prepare (spec);

    reverbEngine.predelay.reset();
    reverbEngine.reverb.reset();
    reverbEngine.lowPass.reset();
    reverbEngine.outputGain.reset();
}

void SendProcessor::process (juce::AudioBuffer<float>& hostBuffer, juce::AudioPlayHead* playHead,
                             const juce::AudioBuffer<float>* chainedInput, double tempo) noexcept
{
    const int numSamples = juce::jmin (hostBuffer.getNumSamples(), sendBuffer.getNumSamples());

    if (numSamples <= 0)
        return;

    // Serial sends: the first send's output joins this send's own input, on or off.
    if (chainedInput != nullptr && chainedInput->getNumChannels() >= 2)
    {
        const int chainedSamples = juce::jmin (numSamples, chainedInput->getNumSamples());
        sendBuffer.addFrom (0, 0, *chainedInput, 0, 0, chainedSamples);
        sendBuffer.addFrom (1, 0, *chainedInput, 1, 0, chainedSamples);
    }

    // Switched off, the send leaves its input in the buffer unprocessed, chained part included.
    if (! isOn())
        return;

    juce::dsp::AudioBlock<float> block (sendBuffer);
    auto view = block.getSubsetChannelBlock (0, 2).getSubBlock (0, (size_t) numSamples);

    switch (sendType.load())
    {
        case 0:
            processDelay (view, playHead, tempo);
            break;

        case 1:
            processReverb (view);
            break;

        case 2:
        {
            // A copy to a host output bus; the unprocessed input reaches the master as well. A bus
            // the host has disabled or made mono is skipped: the master still gets the signal.
            const int bus = hostOutputs.isStandalone() ? 0 : juce::jlimit (0, 15, outputBus.load());
            hostOutputs.addToHostBus (hostBuffer, bus, sendBuffer, numSamples);
            break;
        }

        // loadState takes the saved type without limiting it, so other numbers can arrive; they
        // leave the input unprocessed.
        default:
            break;
    }
}

// The synchronised time is one beat's length times the beats in a whole note times the division:
// 120 BPM, denominator 4 and a quarter note (0.25) give 0.5 * 4 * 0.25 = 0.5 s. The tempo counts
// beats of the signature's denominator, so with 8 the same division gives 1 s.
double SendProcessor::computeDelaySeconds (juce::AudioPlayHead* playHead, double tempo) const noexcept
{
    if (plainValue (delaySyncIsOnIndex) < 0.5f)
        return (double) plainValue (delayTimeFreeIndex);

    const auto& divisions = createNoteDivisionNameList();
    const int divisionIndex = getNoteDivisionIndex (plainValue (delayTimeSyncIndex));
    const double wholeNotes = (double) divisions[(size_t) divisionIndex].lengthInWholeNotes;

    double beatUnit = 4.0;

    if (playHead != nullptr)
    {
        if (const auto position = playHead->getPosition())
        {
            if (const auto signature = position->getTimeSignature())
                if (signature->denominator > 0)
                    beatUnit = (double) signature->denominator;

            if (const auto bpm = position->getBpm())
                tempo = *bpm;

            // Comes before the limit, which would turn 0 into 1 BPM: a quarter note in 4/4 would
            // then last 60 s.
            if (tempo == 0.0)
                tempo = 120.0;

            tempo = juce::jlimit (1.0, 500.0, tempo);
        }
    }

    // A tempo that is no positive number (from a caller without a play head) would give an
    // infinite or negative time: such a tempo counts as 120.
    if (! (tempo > 0.0) || ! std::isfinite (tempo))
        tempo = 120.0;

    return (60.0 / tempo) * beatUnit * wholeNotes;
}

void SendProcessor::processDelay (juce::dsp::AudioBlock<float>& block, juce::AudioPlayHead* playHead, double tempo) noexcept
{
    const double seconds = computeDelaySeconds (playHead, tempo);
    // 0.5 s at 48000 Hz gives 24000 samples; times beyond the line's 20 s are held at 20 s.
    const double target = juce::jlimit (0.0, (double) delay.maxDelaySamples, seconds * sampleRate);
    delay.targetDelay = { target, target };

    const float feedbackDb = plainValue (delayFeedbackIndex);
    const float feedback = feedbackDb > -100.0f ? juce::Decibels::decibelsToGain (feedbackDb, -100.0f) : 0.0f;

    for (auto& gain : delay.feedbackGain)
        gain.setTargetValue (feedback);

    // The filter needs a cutoff below half the sample rate: at 44100 Hz the limit is 21609 Hz.
    delay.lowPass.setCutoffFrequency (juce::jlimit (20.0f, (float) (sampleRate * 0.49), plainValue (delayLowPassIndex)));
    delay.highPass.setCutoffFrequency (juce::jlimit (20.0f, (float) (sampleRate * 0.49), plainValue (delayHighPassIndex)));
    delay.outputGain.setGainLinear (decibelsToGainWithFloor (plainValue (delayVolumeIndex)));

    const auto numSamples = block.getNumSamples();
    const auto maxDelay = (double) delay.maxDelaySamples;

    // The loop cannot be split into block-wise stages, as each input depends on the filtered
    // output before it. The channels can run one after the other because smoother, filters,
    // feedback and line positions are kept per channel.
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* samples = block.getChannelPointer ((size_t) channel);
        auto& last = delay.lastFeedback[(size_t) channel];
        auto& feedbackGain = delay.feedbackGain[(size_t) channel];

        for (size_t i = 0; i < numSamples; ++i)
        {
            // The feedback is subtracted: the first echo keeps the input's polarity and every
            // further repeat is inverted against the one before.
            const float input = samples[i] - last;
            const double glidedDelay = delay.timeSmoother.processSample (channel, delay.targetDelay[(size_t) channel]);

            delay.line.pushSample (channel, input);
            // The line holds one delay for both channels, so each channel sets its own before
            // every pop.
            delay.line.setDelay ((float) juce::jlimit (0.0, maxDelay, glidedDelay));

            float output = delay.line.popSample (channel);
            // The filters sit inside the feedback loop, so each repeat passes them once more than
            // the one before.
            output = delay.highPass.processSample (channel, delay.lowPass.processSample (channel, output));

            samples[i] = output;
            // Taken before outputGain, so the volume changes how loud the echoes are but not how
            // fast they fade.
            last = output * feedbackGain.getNextValue();
        }
    }

    // Needed because the loop uses processSample, which does not do this itself: the filter states
    // could otherwise decay into denormals, which slow the processor.
    delay.lowPass.snapToZero();
    delay.highPass.snapToZero();

    juce::dsp::ProcessContextReplacing<float> context (block);
    delay.outputGain.process (context);
}

void SendProcessor::processReverb (juce::dsp::AudioBlock<float>& block) noexcept
{
    // The parameter is in seconds: 0.02 at 48000 Hz gives 960 samples. One delay holds for the
    // whole block, with no glide between blocks.
    const float predelaySamples = plainValue (reverbPredelayIndex) * (float) sampleRate;
    reverbEngine.predelay.setDelay (juce::jlimit (0.0f, (float) reverbEngine.maxPredelaySamples, predelaySamples));

    reverbEngine.settings.roomSize = plainValue (reverbSizeIndex);
    reverbEngine.settings.damping = plainValue (reverbDampIndex);
    reverbEngine.settings.width = plainValue (reverbWidthIndex);
    reverbEngine.settings.wetLevel = 1.0f;
    reverbEngine.settings.dryLevel = 0.0f;
    reverbEngine.settings.freezeMode = 0.0f;
    reverbEngine.reverb.setParameters (reverbEngine.settings);

    reverbEngine.lowPass.setCutoffFrequency (juce::jlimit (20.0f, (float) (sampleRate * 0.49), plainValue (reverbLowPassIndex)));
    reverbEngine.outputGain.setGainLinear (decibelsToGainWithFloor (plainValue (reverbVolumeIndex)));

    juce::dsp::ProcessContextReplacing<float> context (block);
    reverbEngine.predelay.process (block);
    reverbEngine.reverb.process (context);
    reverbEngine.lowPass.process (context);
    reverbEngine.outputGain.process (context);
}

// Clears both engines whatever the type, since the idle one keeps its audio and would play it when
// chosen again. The feedback gain ramps are left running.
void SendProcessor::reset() noexcept
{
    delay.line.reset();
    delay.timeSmoother.reset();
    delay.lowPass.reset();
    delay.highPass.reset();
    delay.outputGain.reset();
    delay.lastFeedback = { 0.0f, 0.0f };

    reverbEngine.predelay.reset();
    reverbEngine.reverb.reset();
    reverbEngine.lowPass.reset();
    reverbEngine.outputGain.reset();
}

// Does not look at isOn: whether a switched-off send reaches the master is up to the caller.
void SendProcessor::addToMaster (int numSamples) noexcept
{
    numSamples = juce::jmin (numSamples, sendBuffer.getNumSamples(), masterBuffer.getNumSamples());

    if (numSamples <= 0)
        return;

    masterBuffer.addFrom (0, 0, sendBuffer, 0, 0, numSamples);
    masterBuffer.addFrom (1, 0, sendBuffer, 1, 0, numSamples);
}

void SendProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != sendTree)
        return;

    if (property == StateIds::SendType)
    {
        sendType.exchange ((int) tree.getProperty (StateIds::SendType, 0));
        mapDelayLineIfInUse();
    }
    else if (property == StateIds::Output)
        outputBus.exchange ((int) tree.getProperty (StateIds::Output, 0));

    // A ValueTree calls back only when a value really changes, so loading the values already held
    // does not reach this.
    raiseHiddenChange (appState);
}

// The copy is detached from sendTree, so adding the parameters never reaches this listener. Keys
// are saved without sendIndex, so the form of one send fits the other.
juce::ValueTree& SendProcessor::getState (juce::ValueTree& out) const
{
    out = sendTree.createCopy();

    for (int i = 0; i < numParameters; ++i)
        out.setProperty (juce::Identifier (ParamKeys::sendKeys[i]), plainValue (i), nullptr);

    return out;
}

void SendProcessor::loadState (const juce::ValueTree& saved, bool withParameters)
{
    // A missing property gives 0. The listener runs inside setProperty, so the atomics are up to
    // date on return.
    sendTree.setProperty (StateIds::SendType, (int) saved.getProperty (StateIds::SendType, 0), nullptr);
    sendTree.setProperty (StateIds::Output, (int) saved.getProperty (StateIds::Output, 0), nullptr);

    if (! withParameters)
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = cachedParameters[(size_t) i];

        if (parameter == nullptr)
            continue;

        const char* key = ParamKeys::sendKeys[i];
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // A key missing from the tree sets the default rather than keeping the current value.
        const float value = (float) saved.getProperty (juce::Identifier (key), defaultValue);
        setPlainParameterValue (parameters, getParamId (key), std::isfinite (value) ? value : defaultValue);
    }
}

void SendProcessor::resetToDefault()
{
    setTreeDefaults();

    // setEngineParameter gets the default in the 0 to 1 form that getDefaultValue returns, while
    // loadState passes plain values to setPlainParameterValue.
    for (auto* parameter : cachedParameters)
        if (parameter != nullptr)
            setEngineParameter (*parameter, parameter->getDefaultValue());
}
