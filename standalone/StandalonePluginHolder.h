// Connects the instrument's processor to the computer's audio and MIDI devices in the standalone
// application. Creates the processor, owns the device manager and the processor player, keeps
// the processor state ("filterState") and the device set-up ("audioSetup", "shouldMuteInput")
// in the standalone settings, and puts a block splitter between the device and the player so
// the processor never receives more samples in one block than the device announced when it
// started. A saved state that cannot be restored is dropped from the settings file at once, so
// the next start does not meet it again. No dialogs of its own: the editor's device dialog and
// state-file items reach it through the window.
// Timer: 500 ms MIDI-input poll, only with automatic opening of MIDI inputs (never here).
// Threads: the device callbacks run on the audio thread and neither wait nor allocate;
// everything else runs on the message thread.
#pragma once

#include "standalone/StandaloneDeviceManager.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <vector>

namespace juce
{

class StandalonePluginHolder : private AudioIODeviceCallback,
                               private Timer,
                               private Value::Listener
{
public:
    struct PluginInOuts { short numIns, numOuts; };

    // The settings may be null (then nothing is saved or restored); they are deleted with the
    // holder only when takeOwnershipOfSettings is true.
    StandalonePluginHolder (PropertySet* settingsToUse,
                            bool takeOwnershipOfSettings,
                            const String& preferredDefaultDeviceName = {},
                            const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const Array<PluginInOuts>& channels = {},
                            bool shouldAutoOpenMidiDevices = false);
    ~StandalonePluginHolder() override;

    virtual void createPlugin();
    virtual void deletePlugin();

    void startPlaying();    // the player gets the processor
    void stopPlaying();     // the player lets go of it; the audio thread no longer reaches it

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState (bool enableAudioInput,
                                 const String& preferredDefaultDeviceName,
                                 const AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    // The state file last saved or loaded from the editor's menu, else the documents folder.
    File getLastFile() const;
    void setLastFile (const FileChooser& chooser);
    void setLastFile (const File& chosen);

    // The channel counts the devices open with: the channel configuration, else the processor's
    // main buses (0 and 2 for the instrument).
    int getNumInputChannels() const    { return getNumChannels (true); }
    int getNumOutputChannels() const   { return getNumChannels (false); }
    // Channel counts the device dialog may offer: the default layouts of the processor's main
    // buses, else the channel configuration.
    int getMaxInputChannels() const    { return getMaxChannels (true); }
    int getMaxOutputChannels() const   { return getMaxChannels (false); }

    Value& getMuteInputValue() noexcept                           { return shouldMuteInput; }
    bool getProcessorHasPotentialFeedbackLoop() const noexcept    { return processorHasPotentialFeedbackLoop; }

    // What went wrong while starting (no audio device could be opened, the saved state could
    // not be restored), for the window to tell the user once the editor shows. Cleared by
    // takeStartupProblems.
    StringArray takeStartupProblems();

    static constexpr const char* noAudioDeviceText =
        "No audio device could be opened!\nChoose one under Audio/MIDI Devices in the main menu.";
    static constexpr const char* stateDroppedText =
        "The saved state could not be restored: the instrument starts in its default state.";

    //==============================================================================
    // Cuts every device block into pieces no longer than the buffer size the device announced
    // when it started, on consecutive parts of the same channels. The device calls it on the
    // audio thread; the pointer arrays are sized when the device starts, so a block only
    // rewrites pointers. A block that brings fewer channels than announced passes only those;
    // output channels beyond the announced ones are silenced.
    class CallbackMaxSizeEnforcer : public AudioIODeviceCallback
    {
    public:
        explicit CallbackMaxSizeEnforcer (AudioIODeviceCallback& callbackToWrap) : inner (callbackToWrap) {}

        void audioDeviceAboutToStart (AudioIODevice* device) override;
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                               int numInputChannels,
                                               float* const* outputChannelData,
                                               int numOutputChannels,
                                               int numSamples,
                                               const AudioIODeviceCallbackContext& context) override;
        void audioDeviceStopped() override;
        void audioDeviceError (const String&) override {}

        int getMaximumSize() const noexcept    { return maximumSize; }

    private:
        AudioIODeviceCallback& inner;
        int maximumSize = 0;
        std::vector<const float*> storedInputChannels;
        std::vector<float*> storedOutputChannels;
    };

    //==============================================================================
    // Read by the window and the editor's device dialog.
    OptionalScopedPointer<PropertySet> settings;
    std::unique_ptr<AudioProcessor> processor;
    StandaloneDeviceManager deviceManager;
    AudioProcessorPlayer player;
    Array<PluginInOuts> channelConfiguration;

    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    Value shouldMuteInput;
    AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices;

    std::unique_ptr<AudioDeviceManager::AudioDeviceSetup> options;
    Array<MidiDeviceInfo> lastMidiDevices;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const String&) override {}

    void timerCallback() override;
    void valueChanged (Value& value) override;

    int getNumChannels (bool isInput) const;
    int getMaxChannels (bool isInput) const;

    // Whether the processor would take this block as its state (always for a processor that
    // does not say).
    bool processorAcceptsState (const MemoryBlock& data) const;
    void dropSavedPluginState();

    StringArray startupProblems;
    CallbackMaxSizeEnforcer maxSizeEnforcer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

} // namespace juce
