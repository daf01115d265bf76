// The plug-in holder: the processor state kept in "filterState" and restored before audio
// starts, a state that cannot be restored dropped from the settings file at once, the device
// set-up kept, a machine without audio device reported, and the last state file.
#include "standalone/StandalonePluginHolder.h"
#include "core/RimbaltoAudioProcessor.h"
#include "StandaloneTestSupport.h"

namespace Keys = StandaloneSettingsKeys;

namespace
{
    using Holder = juce::StandalonePluginHolder;

    // The fixture keeps ownership of the settings: tests read them after the holder has gone, so
    // the holder must not delete them. Null is a valid argument too and means running without
    // settings.
    std::unique_ptr<Holder> makeHolder (juce::PropertySet* settings)
    {
        return std::make_unique<Holder> (settings, false);
    }

    // Gives the tree's binary form in JUCE's own base64 variant: the byte count, a dot, then six
    // bits per character. The damaged cases below are built against this format.
    juce::String encodeTree (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream stream;
        tree.writeToStream (stream);
        return stream.getMemoryBlock().toBase64Encoding();
    }
}

using StandalonePluginHolderTest = StandaloneShellTest;

// Two lives of the instrument share one settings file: the first changes a parameter and saves,
// the second starts from what the file holds. Saving again must give the identical text, so a
// restore neither loses nor adds anything.
TEST_F (StandalonePluginHolderTest, TheSavedStateComesBackAndIsSavedAgainUnchanged)
{
    juce::String savedState;
    {
        // The inner scope ends the first holder before the settings are reopened, so the second
        // one can take its values only from the file.
        auto holder = makeHolder (settings.get());
        ASSERT_NE (holder->processor, nullptr);
        EXPECT_EQ (holder->player.getCurrentProcessor(), holder->processor.get());
        EXPECT_TRUE (holder->takeStartupProblems().isEmpty());

        masterVolume (*holder->processor)->setValueNotifyingHost (0.3f);
        holder->savePluginState();
        savedState = settings->getValue (Keys::filterState);
        ASSERT_TRUE (savedState.isNotEmpty());
        // Has to reach the disk here: openSettings() builds the new PropertiesFile, which reads
        // the file, before it destroys the old one, and no timed save is set up.
        ASSERT_TRUE (settings->saveIfNeeded());
    }

    openSettings();
    auto holder = makeHolder (settings.get());
    // Lets anything the restore has posted to the message loop run before the parameter is read.
    pumpMessages (50);

    EXPECT_NEAR (masterVolume (*holder->processor)->getValue(), 0.3f, 1.0e-6f);
    EXPECT_TRUE (holder->takeStartupProblems().isEmpty());

    holder->savePluginState();
    EXPECT_EQ (settings->getValue (Keys::filterState), savedState);
}

// Each damaged text goes through a complete start: written to the file, read back by new settings,
// then met by a new holder. The instrument must fall back to its defaults, report the loss and
// remove only the one key.
TEST_F (StandalonePluginHolderTest, AStateThatCannotBeRestoredIsDroppedFromTheFileAndTheInstrumentStartsAsNew)
{
    float defaultVolume = 0.0f;
    juce::ValueTree validState;
    {
        auto holder = makeHolder (settings.get());
        // Taken from a holder that found no saved state, so this is the value every damaged case
        // must end with.
        defaultVolume = masterVolume (*holder->processor)->getValue();
        juce::MemoryBlock block;
        holder->processor->getStateInformation (block);
        validState = juce::ValueTree::readFromData (block.getData(), block.getSize());
    }
    ASSERT_TRUE (validState.isValid());

    // A deep copy, because ValueTree objects are handles to shared data: setting the property on
    // validState itself would spoil the cases built from it later.
    auto otherVersion = validState.createCopy();
    otherVersion.getChildWithName ("StateVars").setProperty ("Version", 1999, nullptr);
    auto otherRoot = juce::ValueTree ("SomethingElse");
    // The child is copied since a tree node can have only one parent. Only the root's name is
    // wrong here, so the case fails on that name and not on missing content.
    otherRoot.appendChild (validState.getChildWithName ("StateVars").createCopy(), nullptr);

    struct DamagedCase { const char* name; juce::String text; };
    // The cases fail at successive depths: no length prefix, zero bytes, bytes that are no tree, a
    // tree missing its end, then well-formed trees with the wrong root or version. In the third,
    // 16 characters of 6 bits fill exactly the 12 bytes announced, so the decoding itself
    // succeeds.
    const DamagedCase cases[] = {
        { "not in the encoding",        "this is not a state" },
        { "decodes to nothing",         "0." },
        { "decodes to stray bytes",     "12.ABCDEFGHIJKLMNOP" },
        { "cut short",                  encodeTree (validState).dropLastCharacters (40) },
        { "another root",               encodeTree (otherRoot) },
        { "another version",            encodeTree (otherVersion) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settings->setValue (Keys::filterState, c.text);
        // An unrelated key that shows below that dropping the state leaves the rest of the file
        // alone.
        settings->setValue (Keys::windowX, 42);
        ASSERT_TRUE (settings->saveIfNeeded());

        openSettings();
        auto holder = makeHolder (settings.get());
        pumpMessages (20);

        EXPECT_FLOAT_EQ (masterVolume (*holder->processor)->getValue(), defaultVolume);
        EXPECT_FALSE (settings->containsKey (Keys::filterState));
        EXPECT_TRUE (holder->takeStartupProblems().contains (Holder::stateDroppedText));

        // Gone from the file itself, before anything else is saved; the other keys stay.
        juce::PropertiesFile onDisk (settingsFile, {});
        EXPECT_FALSE (onDisk.containsKey (Keys::filterState));
        EXPECT_EQ (onDisk.getIntValue (Keys::windowX), 42);
    }
}

TEST_F (StandalonePluginHolderTest, WithoutAnyAudioDeviceTheInstrumentRunsAndSaysSo)
{
    // Replaces the factory that SetUp() installed with one whose device type offers no device. It
    // must come before the holder is made, which looks for a device as it starts.
    useFakeDevice (false);
    auto holder = makeHolder (settings.get());

    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_NE (holder->processor, nullptr);
    EXPECT_TRUE (holder->takeStartupProblems().contains (Holder::noAudioDeviceText));
    EXPECT_TRUE (holder->takeStartupProblems().isEmpty());   // told once
}

TEST_F (StandalonePluginHolderTest, TheDeviceOpensWithTwoOutputsAndItsSetUpIsKept)
{
    // As the device dialog leaves it: the chosen device, its rate and buffer size.
    settings->setValue (Keys::audioSetup, "<DEVICESETUP deviceType=\"Fake\" audioOutputDeviceName=\"Fake Device\" "
                                          "audioInputDeviceName=\"\" audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\"/>");
    settings->setValue (Keys::shouldMuteInput, false);
    {
        auto holder = makeHolder (settings.get());
        auto* device = holder->deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->isPlaying());
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
        EXPECT_EQ (holder->getMaxInputChannels(), 0);
        EXPECT_EQ (holder->getMaxOutputChannels(), 2);
        EXPECT_FALSE ((bool) holder->getMuteInputValue().getValue());

        // Removed while the holder is alive, so that whatever is found after the scope can only
        // have been written by the holder on its way out.
        settings->removeValue (Keys::audioSetup);
        settings->removeValue (Keys::shouldMuteInput);
    }

    // Written again when the holder goes.
    const auto audioSetup = settings->getXmlValue (Keys::audioSetup);
    ASSERT_NE (audioSetup, nullptr);
    EXPECT_EQ (audioSetup->getStringAttribute ("deviceType"), "Fake");
    EXPECT_EQ (audioSetup->getStringAttribute ("audioOutputDeviceName"), "Fake Device");
    EXPECT_TRUE (settings->containsKey (Keys::shouldMuteInput));
    // The default of true makes a missing or unreadable value fail the check; only a stored false
    // passes.
    EXPECT_FALSE (settings->getBoolValue (Keys::shouldMuteInput, true));
}

TEST_F (StandalonePluginHolderTest, InputIsMutedUnlessTheSettingsSayOtherwise)
{
    auto holder = makeHolder (settings.get());
    EXPECT_TRUE ((bool) holder->getMuteInputValue().getValue());
    // The flag is a separate atomic that follows the Value, so both are checked: at the start, and
    // after a change once the listener has run.
    EXPECT_TRUE (holder->muteInput.load());

    holder->getMuteInputValue() = false;
    pumpMessages (20);   // values tell their listeners asynchronously
    EXPECT_FALSE (holder->muteInput.load());
}

TEST_F (StandalonePluginHolderTest, TheLastStateFileFallsBackToTheDocumentsFolder)
{
    auto holder = makeHolder (settings.get());
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (holder->getLastFile(), documents);

    // The test never creates this file; the path alone has to survive the round trip.
    const auto chosen = settingsFile.getSiblingFile ("my kit.pulsestate");
    holder->setLastFile (chosen);
    EXPECT_EQ (holder->getLastFile(), chosen);
    EXPECT_EQ (settings->getValue (Keys::lastStateFile), chosen.getFullPathName());

    // A relative path does not name a definite file, so it counts as no path at all and the
    // fallback applies again.
    settings->setValue (Keys::lastStateFile, "relative/path.pulsestate");
    EXPECT_EQ (holder->getLastFile(), documents);
}

TEST_F (StandalonePluginHolderTest, WithoutSettingsNothingIsSavedOrRestored)
{
    auto holder = makeHolder (nullptr);
    ASSERT_NE (holder->processor, nullptr);
    // Both calls must cope with the null settings, and the path set here is not remembered, as the
    // next check shows.
    holder->savePluginState();
    holder->setLastFile (settingsFile);
    EXPECT_EQ (holder->getLastFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
}
