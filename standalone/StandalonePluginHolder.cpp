/*
 * Runs one audio processor against the audio and MIDI devices and carries its state and the device
 * setup to and from the settings. The constructor creates the processor first, since the channel
 * counts come from it, then opens the devices, restores the saved state and only then gives the
 * processor to the player. On the audio thread the size enforcer cuts blocks to the announced size
 * for its inner callback, and the holder's own callback swaps muted input for silence before
 * calling the player. The mute choice lives in a Value on the message thread and reaches the audio
 * thread through the muteInput atomic. Problems met while starting are collected until someone
 * takes them.
 */
#include "standalone/StandalonePluginHolder.h"
#include "standalone/StandaloneSettingsKeys.h"
#include "core/RimbaltoAudioProcessor.h"

#include <utility>

namespace juce
{

namespace Keys = StandaloneSettingsKeys;

//==============================================================================
StandalonePluginHolder::StandalonePluginHolder (PropertySet* settingsToUse,
                                                bool takeOwnershipOfSettings,
                                                const String& preferredDefaultDeviceName,
                                                const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const Array<PluginInOuts>& channels,
                                                bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    // The listener goes on before the first assignment, so that this value and the stored one set
    // later both reach muteInput through valueChanged.
    shouldMuteInput.addListener (this);
    // Input stays muted when there are no settings; otherwise reloadAudioDeviceState replaces this
    // with the stored choice.
    shouldMuteInput = true;

    // Must come before any channel count is asked for: without a processor getNumChannels answers
    // 0 and the devices would be opened with no channels.
    createPlugin();

    const auto inChannels = getNumInputChannels();

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    const bool enableAudioInput = inChannels > 0;

    // Both callbacks are registered before the device opens. The player has no processor yet, so a
    // device that starts at once plays silence until startPlaying.
    deviceManager.addAudioCallback (&maxSizeEnforcer);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, options.get());
    // The processor takes its saved state before the player prepares it for the device.
    reloadPluginState();
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (500);
}

// Saves the device setup but not the processor's state: savePluginState has to be called while the
// processor still exists. The processor goes first, while the callbacks are still registered,
// which works because deletePlugin detaches it from the player.
StandalonePluginHolder::~StandalonePluginHolder()
{
    stopTimer();

    deletePlugin();
    saveAudioDeviceState();

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (&maxSizeEnforcer);
    shouldMuteInput.removeListener (this);
}

//==============================================================================
void StandalonePluginHolder::createPlugin()
{
    PluginHostType::jucePlugInClientCurrentWrapperType = AudioProcessor::wrapperType_Standalone;
    // The AudioProcessor constructor picks up this type, so it is set just before the creation and
    // put back right after, or a processor created later would be marked as standalone too.
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Standalone);
    std::unique_ptr<AudioProcessor> created (::createPluginFilter());
    AudioProcessor::setTypeOfNextNewPlugin (AudioProcessor::wrapperType_Undefined);
    jassert (created != nullptr);

    processor = std::move (created);
    processor->disableNonMainBuses();
    // Provisional values, so the processor has a valid rate and block size before a device is
    // known; the player prepares it again with the device's own.
    processor->setRateAndBufferSizeDetails (44100, 512);

    // Input and output together mean that a microphone could pick up the speakers.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

// The player keeps a plain pointer to the processor, so it has to let go before the processor is
// deleted, or the audio thread would call a dead object.
void StandalonePluginHolder::deletePlugin()
{
    stopPlaying();
    processor = nullptr;
}

// If the device already runs, the player prepares the processor inside this call; otherwise it
// does so when the device starts.
void StandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

//==============================================================================
int StandalonePluginHolder::getNumChannels (bool isInput) const
{
    if (processor == nullptr)
        return 0;

    // A given configuration overrides the processor's main bus, and only its first entry counts:
    // with 1 in and 2 out the answer is 1 for input and 2 for output, whatever the bus has.
    if (channelConfiguration.size() > 0)
        return isInput ? channelConfiguration[0].numIns : channelConfiguration[0].numOuts;

    return isInput ? processor->getMainBusNumInputChannels() : processor->getMainBusNumOutputChannels();
}

// Here the bus wins over the configuration, the reverse of getNumChannels: with 1 configured input
// and a first bus that is stereo by default the result is 2. The configured count remains only
// when there is no processor or no bus in that direction.
int StandalonePluginHolder::getMaxChannels (bool isInput) const
{
    int count = 0;

    if (channelConfiguration.size() > 0)
        count = jmax (0, (int) (isInput ? channelConfiguration[0].numIns : channelConfiguration[0].numOuts));

    if (processor != nullptr)
        if (auto* bus = processor->getBus (isInput, 0))
            count = jmax (0, bus->getDefaultLayout().size());

    return count;
}

//==============================================================================
File StandalonePluginHolder::getLastFile() const
{
    File file;

    if (settings != nullptr)
    {
        // A missing key gives an empty string, which is not an absolute path, so it ends at the
        // documents folder like a relative path does. The result can therefore be a folder rather
        // than a file.
        const auto path = settings->getValue (Keys::lastStateFile);
        if (File::isAbsolutePath (path))
            file = File (path);
    }

    if (file == File())
        file = File::getSpecialLocation (File::userDocumentsDirectory);

    return file;
}

void StandalonePluginHolder::setLastFile (const FileChooser& chooser)
{
    // A cancelled chooser yields an empty File, which the overload below ignores, so the previous
    // path is kept.
    setLastFile (chooser.getResult());
}

void StandalonePluginHolder::setLastFile (const File& chosen)
{
    if (settings != nullptr && chosen != File())
        settings->setValue (Keys::lastStateFile, chosen.getFullPathName());
}

//==============================================================================
void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // The XML is null while the manager has no explicitly chosen setup; an empty value is stored
    // then, and the next start opens default devices.
    const auto xml = deviceManager.createStateXml();
    settings->setValue (Keys::audioSetup, xml.get());
    settings->setValue (Keys::shouldMuteInput, (bool) shouldMuteInput.getValue());
}

void StandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput,
                                                     const String& preferredDefaultDeviceName,
                                                     const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<XmlElement> savedState;

    if (settings != nullptr)
    {
        savedState = settings->getXmlValue (Keys::audioSetup);
        // Without a stored choice the input is muted.
        shouldMuteInput.setValue (settings->getBoolValue (Keys::shouldMuteInput, true));
    }

    // Asking for 0 inputs keeps the input device closed when the processor takes none. The true
    // lets the manager fall back to a default device when the saved one cannot be opened.
    const auto error = deviceManager.initialise (enableAudioInput ? getNumInputChannels() : 0,
                                                 getNumOutputChannels(),
                                                 savedState.get(),
                                                 true,
                                                 preferredDefaultDeviceName,
                                                 preferredSetupOptions);

    // Running silent without saying why would look like a broken instrument.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        startupProblems.addIfNotAlreadyThere (noAudioDeviceText);
        Logger::writeToLog ("Rimbalto2: no audio device could be opened"
                            + (error.isNotEmpty() ? " (" + error + ")" : String()));
    }
}

//==============================================================================
void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    MemoryBlock data;
    processor->getStateInformation (data);
    // The settings hold text, so the binary state is stored as Base64.
    settings->setValue (Keys::filterState, data.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    // A missing key is the normal first start, so the processor keeps its defaults and no problem
    // is reported.
    if (settings == nullptr || processor == nullptr || ! settings->containsKey (Keys::filterState))
        return;

    MemoryBlock data;
    // Text that decodes to zero bytes counts as broken, just like text that does not decode.
    const bool decoded = data.fromBase64Encoding (settings->getValue (Keys::filterState)) && data.getSize() > 0;

    if (! decoded || ! processorAcceptsState (data))
    {
        dropSavedPluginState();
        return;
    }

    processor->setStateInformation (data.getData(), (int) data.getSize());
}

// Checks the data before the processor sees it, so a rejected state leaves the processor at its
// defaults. Processors of another type have no such check here and are given the data as it is.
bool StandalonePluginHolder::processorAcceptsState (const MemoryBlock& data) const
{
    if (dynamic_cast<RimbaltoAudioProcessor*> (processor.get()) != nullptr)
        return RimbaltoAudioProcessor::isRestorableState (data.getData(), data.getSize());

    return true;
}

// Uses the settings without a null check; the caller has to make sure they exist, as
// reloadPluginState does.
void StandalonePluginHolder::dropSavedPluginState()
{
    settings->removeValue (Keys::filterState);
    startupProblems.addIfNotAlreadyThere (stateDroppedText);
    Logger::writeToLog ("Rimbalto2: the saved state could not be restored and was removed from the settings");

    // Written now: a start that fails on the state later on would otherwise meet it again.
    if (auto* file = dynamic_cast<PropertiesFile*> (settings.get()))
        if (! file->saveIfNeeded())
            Logger::writeToLog ("Rimbalto2: could not write " + file->getFile().getFullPathName());
}

StringArray StandalonePluginHolder::takeStartupProblems()
{
    // The list is emptied as it is handed over, so a second call does not report the same problems
    // again.
    return std::exchange (startupProblems, {});
}

//==============================================================================
void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                               int numInputChannels,
                                                               float* const* outputChannelData,
                                                               int numOutputChannels,
                                                               int numSamples,
                                                               const AudioIODeviceCallbackContext& context)
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    if (muteInput.load (std::memory_order_relaxed))
    {
        emptyBuffer.clear();   // does nothing while the buffer is still clear
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
        // The silent buffer covers only the block size known at start. With 2 channels of 512
        // samples, a 512-sample block gets 2 silent inputs, while a 1024-sample block gets 0
        // inputs rather than pointers that end halfway.
        numInputChannels = numSamples <= emptyBuffer.getNumSamples() ? jmin (numInputChannels, emptyBuffer.getNumChannels())
                                                                     : 0;
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels,
                                             outputChannelData, numOutputChannels,
                                             numSamples, context);
}

void StandalonePluginHolder::audioDeviceAboutToStart (AudioIODevice* device)
{
    // Allocated here so that the audio callback never has to. The count is of active channels, not
    // the highest index: channels 0 and 2 active give 2.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                         device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceStopped()
{
    // The device manager owns the MIDI output, so the player gives up its pointer when the device
    // stops.
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

//==============================================================================
void StandalonePluginHolder::valueChanged (Value& value)
{
    // Copies the choice into the atomic, since the audio thread must not read a Value.
    muteInput = (bool) value.getValue();
}

// Acts only on differences: from A, B to B, C it switches A off and C on and leaves B alone, so a
// device the user disabled stays disabled until it is unplugged and found again. With an empty
// last list every device found is switched on.
void StandalonePluginHolder::timerCallback()
{
    const auto newMidiDevices = MidiInput::getAvailableDevices();

    if (newMidiDevices == lastMidiDevices)
        return;

    for (const auto& oldDevice : lastMidiDevices)
        if (! newMidiDevices.contains (oldDevice))
            deviceManager.setMidiInputDeviceEnabled (oldDevice.identifier, false);

    for (const auto& newDevice : newMidiDevices)
        if (! lastMidiDevices.contains (newDevice))
            deviceManager.setMidiInputDeviceEnabled (newDevice.identifier, true);

    lastMidiDevices = newMidiDevices;
}

//==============================================================================
void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceAboutToStart (AudioIODevice* device)
{
    // The size and both arrays are fixed before the inner callback hears of the device; the audio
    // callback then only fills the arrays and never resizes them.
    maximumSize = device->getCurrentBufferSizeSamples();
    storedInputChannels.resize ((size_t) device->getActiveInputChannels().countNumberOfSetBits());
    storedOutputChannels.resize ((size_t) device->getActiveOutputChannels().countNumberOfSetBits());

    inner.audioDeviceAboutToStart (device);
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                                                        int numInputChannels,
                                                                                        float* const* outputChannelData,
                                                                                        int numOutputChannels,
                                                                                        int numSamples,
                                                                                        const AudioIODeviceCallbackContext& context)
{
    // Never more channels than the arrays were sized for at start, nor more than this block
    // brings: reading past the device's own channel array would crash.
    const auto numIns  = (size_t) jlimit (0, (int) storedInputChannels.size(), inputChannelData != nullptr ? numInputChannels : 0);
    // With 2 stored channels and 4 from the device this gives 2, and the loop below silences
    // channels 2 and 3. A null array counts as no channels.
    const auto numOuts = (size_t) jlimit (0, (int) storedOutputChannels.size(), outputChannelData != nullptr ? numOutputChannels : 0);

    // Channels the processor never sees must not play whatever the device left in them.
    for (int channel = (int) numOuts; channel < numOutputChannels; ++channel)
        if (outputChannelData[channel] != nullptr)
            FloatVectorOperations::clear (outputChannelData[channel], numSamples);

    // A device that never announced its size is passed through in one piece.
    const int pieceLimit = maximumSize > 0 ? maximumSize : numSamples;

    // With a limit of 512, a block of 1100 samples becomes pieces of 512, 512 and 76 at positions
    // 0, 512 and 1024. A block of 0 samples does not reach the inner callback.
    for (int position = 0; position < numSamples;)
    {
        const int pieceLength = jmin (pieceLimit, numSamples - position);

        // A null channel stays null instead of being offset, so the inner callback can still
        // recognise it as absent.
        for (size_t channel = 0; channel < numIns; ++channel)
            storedInputChannels[channel] = inputChannelData[channel] != nullptr ? inputChannelData[channel] + position : nullptr;

        for (size_t channel = 0; channel < numOuts; ++channel)
            storedOutputChannels[channel] = outputChannelData[channel] != nullptr ? outputChannelData[channel] + position : nullptr;

        // Each piece gets the same context, so its time information describes the start of the
        // whole block, not of the piece.
        inner.audioDeviceIOCallbackWithContext (storedInputChannels.data(), (int) numIns,
                                                storedOutputChannels.data(), (int) numOuts,
                                                pieceLength, context);
        position += pieceLength;
    }
}

void StandalonePluginHolder::CallbackMaxSizeEnforcer::audioDeviceStopped()
{
    inner.audioDeviceStopped();
}

} // namespace juce
