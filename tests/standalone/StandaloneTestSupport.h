// What the standalone shell's tests share: the device manager's types replaced by one fake
// device (or none), a standalone settings file in the temporary HOME, the master volume as the
// piece of state a test changes and reads back, and a wait on the message loop.
#pragma once

#include "standalone/StandaloneDeviceManager.h"
#include "standalone/StandaloneSettingsKeys.h"
#include "FakeAudioDevice.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

class StandaloneShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useFakeDevice (true);
        settingsFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                           .getChildFile ("standalone-test").getNonexistentChildFile ("Rimbalto2", ".settings");
        settingsFile.getParentDirectory().createDirectory();
        openSettings();
    }

    void TearDown() override
    {
        settings = nullptr;
        juce::StandaloneDeviceManager::setDeviceTypeFactoryForTesting ({});
        FakeDeviceType::lastCreated() = nullptr;
    }

    static void useFakeDevice (bool deviceAvailable)
    {
        juce::StandaloneDeviceManager::setDeviceTypeFactoryForTesting ([deviceAvailable] (auto& types)
        {
            types.add (new FakeDeviceType (deviceAvailable));
        });
    }

    // (Re)reads the settings file, as a new start of the application does.
    void openSettings()
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, options);
    }

    static juce::RangedAudioParameter* masterVolume (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == "GlobalVolume")
                    return ranged;
        return nullptr;
    }

    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Runs the message loop until the condition holds, at most the given time.
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            pumpMessages (10);
        }
        return true;
    }

    juce::File settingsFile;
    std::unique_ptr<juce::PropertiesFile> settings;
};
