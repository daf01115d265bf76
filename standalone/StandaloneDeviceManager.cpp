/*
 * Chooses the device types a manager offers: those of a test factory if one is set, otherwise JACK
 * then ALSA on Linux and BSD, or JUCE's own list elsewhere.
 */
#include "standalone/StandaloneDeviceManager.h"

namespace juce
{

namespace
{
    // The function-local static is built on first use, so it does not depend on the order in which
    // other statics are initialised.
    StandaloneDeviceManager::DeviceTypeFactory& testDeviceTypeFactory()
    {
        static StandaloneDeviceManager::DeviceTypeFactory factory;
        return factory;
    }
}

void StandaloneDeviceManager::setDeviceTypeFactoryForTesting (DeviceTypeFactory factory)
{
    testDeviceTypeFactory() = std::move (factory);
}

void StandaloneDeviceManager::createAudioDeviceTypes (OwnedArray<AudioIODeviceType>& types)
{
    if (auto& factory = testDeviceTypeFactory())
    {
        factory (types);
        return;
    }

   #if JUCE_LINUX || JUCE_BSD
    // The first type that lists a device is the one a first start opens.
    for (auto* type : { AudioIODeviceType::createAudioIODeviceType_JACK(),
                        AudioIODeviceType::createAudioIODeviceType_ALSA() })
        if (type != nullptr)
            types.add (type);
   #else
    AudioDeviceManager::createAudioDeviceTypes (types);
   #endif
}

} // namespace juce
