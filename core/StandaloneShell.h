// What the editor may ask of the standalone application around it: the device manager, the
// last state file, and a reset to the default state. The standalone shell registers itself while
// its window exists and clears the registration before it goes; plug-ins never register one, so
// StandaloneShell::get() is null there. Message thread only.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

class StandaloneShell
{
public:
    virtual ~StandaloneShell() = default;

    virtual juce::AudioDeviceManager& getDeviceManager() = 0;

    // The file named by the standalone setting "lastStateFile", or the documents folder.
    virtual juce::File getLastFile() const = 0;
    virtual void setLastFile (const juce::File& chosen) = 0;

    // Stops audio, drops the editor and the processor, forgets the saved state (keeps the
    // device set-up), builds a new processor and editor and starts audio again. The caller may
    // be inside the editor that goes: the shell does the work after the call has returned.
    virtual void resetToDefaultState() = 0;

    // Input and output channel counts the device dialog may offer.
    virtual int getMaxInputChannels() const = 0;
    virtual int getMaxOutputChannels() const = 0;

    static StandaloneShell* get() noexcept;
    static void set (StandaloneShell* shell) noexcept;   // the shell itself, at start and end
};
