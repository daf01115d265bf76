// The standalone application's audio and MIDI devices. On Linux it offers JACK before ALSA: a
// first start (nothing saved) with a JACK server running opens JACK, where ALSA's hardware
// device would be busy; with no server JACK lists no device and ALSA is opened as before.
// Tests can replace the device types with their own (a device they drive by hand).
// Message thread, like juce::AudioDeviceManager.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace juce
{

class StandaloneDeviceManager : public AudioDeviceManager
{
public:
    using DeviceTypeFactory = std::function<void (OwnedArray<AudioIODeviceType>&)>;

    // Every manager created while a factory is set gets its device types from it; an empty
    // function returns to the system's types.
    static void setDeviceTypeFactoryForTesting (DeviceTypeFactory factory);

    void createAudioDeviceTypes (OwnedArray<AudioIODeviceType>& types) override;
};

} // namespace juce
