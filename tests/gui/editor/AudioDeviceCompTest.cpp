// The standalone's device selector against a device type of the test's own (two cards, rates
// and buffer sizes it chooses, one rate it refuses): boxes and texts, the single-type layout,
// channel pairs and the channel limits, the refused set-up's alert, the MIDI lists and the
// input meter's blocks.
#include <gtest/gtest.h>

#include "gui/editor/AudioDeviceComp.h"
#include "gui/editor/AudioDeviceSettingsPanel.h"
#include "gui/editor/MidiImputsList.h"
#include "gui/editor/MidiOutputSelector.h"
#include "support/ProcessorFixture.h"

namespace
{
// The rate is in the list the card offers, yet open() turns it down, so the selector shows it and
// a choice of it runs into a failed set-up.
constexpr double refusedRate = 96000.0;

// A card that makes no sound: start() ignores its callback, and opening and playing are plain
// flags. It has no inputs and five outputs, an odd number, so that a list of channel pairs ends in
// a single channel.
class FakeDevice final : public juce::AudioIODevice
{
public:
    FakeDevice (const juce::String& name, const juce::String& typeName) : juce::AudioIODevice (name, typeName) {}

    juce::StringArray getOutputChannelNames() override   { return { "Out 1", "Out 2", "Out 3", "Out 4", "Out 5" }; }
    juce::StringArray getInputChannelNames() override    { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0, refusedRate }; }
    juce::Array<int> getAvailableBufferSizes() override  { return { 256, 441, 512 }; }
    int getDefaultBufferSize() override                  { return 256; }

    // JUCE reads an empty string as success and any other text as the error. The refusal returns
    // before a member is written, so the rate, buffer size and channels keep their former values.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int bufferSize) override
    {
        // An exact comparison of doubles works here because the rate comes from the same constant
        // that the list hands out, and 96000 survives the trip through an int item id unchanged.
        if (rate == refusedRate)
            return "The card refuses this rate";
        activeOutputs = outputs;
        // A rate or buffer size of 0 or less stands for no preference and becomes 48000 Hz or 256
        // samples.
        currentRate = rate > 0 ? rate : 48000.0;
        currentBufferSize = bufferSize > 0 ? bufferSize : 256;
        opened = true;
        return {};
    }
    void close() override                                 { opened = false; }
    bool isOpen() override                                { return opened; }
    void start (juce::AudioIODeviceCallback*) override   { playing = true; }
    void stop() override                                  { playing = false; }
    bool isPlaying() override                             { return playing; }
    juce::String getLastError() override                  { return {}; }
    int getCurrentBufferSizeSamples() override            { return currentBufferSize; }
    double getCurrentSampleRate() override                { return currentRate; }
    int getCurrentBitDepth() override                     { return 24; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override  { return {}; }
    int getOutputLatencyInSamples() override              { return 0; }
    int getInputLatencyInSamples() override               { return 0; }

private:
    juce::BigInteger activeOutputs;
    double currentRate = 48000.0;
    int currentBufferSize = 256;
    bool opened = false, playing = false;
};

// The type has the same two cards for outputs at all times. The flag decides whether inputs are a
// list of their own, which is then empty, or share the cards with the outputs.
class FakeDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (bool separateInputsAndOutputs) : juce::AudioIODeviceType ("Fake"), separate (separateInputsAndOutputs) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        // With separate lists there are no input names, so the panel has no input box to make.
        // With one shared list, asking for inputs gives the same cards as asking for outputs.
        return wantInputNames && separate ? juce::StringArray() : juce::StringArray ({ "Card A", "Card B" });
    }
    int getDefaultDeviceIndex (bool) const override       { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device == nullptr ? -1 : getDeviceNames (false).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override     { return separate; }
    // The caller owns the new device. The input name is ignored, and an output name not in the
    // list, the empty one included, gives no device.
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return getDeviceNames (false).contains (outputName) ? new FakeDevice (outputName, getTypeName()) : nullptr;
    }

private:
    bool separate;
};

class AudioDeviceCompTest : public ProcessorFixture
{
protected:
    // An ASSERT leaves just this helper, not the test that called it, and it needs the void return
    // type.
    void openFakeDevice (bool separateInputsAndOutputs = true)
    {
        // The manager creates the platform's own device types when it has none. Adding this one
        // first keeps them out, so the tests see a single type whatever machine they run on.
        manager.addAudioDeviceType (std::make_unique<FakeDeviceType> (separateInputsAndOutputs));
        manager.setCurrentAudioDeviceType ("Fake", true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "Card A";
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        // The set-up names no input device, and an empty string from the manager means the card
        // opened.
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
    }

    // The manager is passed by reference and belongs to the fixture, while the selector is a local
    // of the test, so it is gone before TearDown closes the device.
    std::unique_ptr<AudioDeviceComp> makeSelector (int maxOutputs = 2)
    {
        auto selector = std::make_unique<AudioDeviceComp> (*processor, nullptr, manager, 0, maxOutputs, true, true, true);
        selector->setBounds (0, 0, 480, 600);
        return selector;
    }

    void TearDown() override
    {
        // The device closes here, before the base fixture takes down its part, because the manager
        // itself lives until the fixture object is destroyed.
        manager.closeAudioDevice();
        ProcessorFixture::TearDown();
    }

    juce::AudioDeviceManager manager;
};
}

TEST_F (AudioDeviceCompTest, OneDeviceTypeShowsItsPanelFromTheTop)
{
    openFakeDevice();
    auto selector = makeSelector();
    EXPECT_EQ (selector->getDeviceTypeBox(), nullptr);
    ASSERT_NE (selector->getSettingsPanel(), nullptr);
    EXPECT_EQ (selector->getSettingsPanel()->getY(), 15);
    EXPECT_EQ (selector->getItemHeight(), 24);   // 5 % of 480

    auto& panel = *selector->getSettingsPanel();
    ASSERT_NE (panel.getOutputDeviceBox(), nullptr);
    EXPECT_EQ (panel.getOutputDeviceBox()->getText(), "Card A");
    EXPECT_EQ (panel.getInputDeviceBox(), nullptr);          // no inputs: no input box or meter
    ASSERT_NE (panel.getTestButton(), nullptr);
    EXPECT_TRUE (panel.getTestButton()->isEnabled());
    ASSERT_NE (panel.getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel.getBufferSizeBox()->getItemText (0), "256 samples (5.3 ms)");
    EXPECT_EQ (panel.getSampleRateBox()->getText(), "48000 Hz");

    // The item height follows the width.
    selector->setSize (960, 600);
    EXPECT_EQ (selector->getItemHeight(), 48);
}

TEST_F (AudioDeviceCompTest, BufferSizeTexts)
{
    // The time is samples * 1000 / rate to one decimal: 256 at 48000 gives 5.33, shown as 5.3. A
    // rate of 0 counts as 48000, so 512 samples give 10.7 instead of a division by zero.
    struct Case { int samples; double rate; const char* text; };
    for (auto c : { Case { 256, 48000.0, "256 samples (5.3 ms)" }, Case { 441, 44100.0, "441 samples (10.0 ms)" },
                    Case { 512, 0.0, "512 samples (10.7 ms)" } })
        EXPECT_EQ (AudioDeviceComp::AudioDeviceSettingsPanel::bufferSizeText (c.samples, c.rate), c.text);
}

TEST_F (AudioDeviceCompTest, AOneDeviceTypeSaysDeviceAndSetsBothNames)
{
    openFakeDevice (false);
    auto selector = makeSelector();
    auto& panel = *selector->getSettingsPanel();
    ASSERT_NE (panel.getOutputDeviceBox(), nullptr);
    EXPECT_EQ (panel.getInputDeviceBox(), nullptr);
    // The label may hang on the panel or on the selector around it, so the children of both are
    // searched and one hit in either is enough.
    bool foundDeviceLabel = false;
    for (auto* child : panel.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            foundDeviceLabel |= l->getText() == "Device:";
    for (auto* child : selector->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            foundDeviceLabel |= l->getText() == "Device:";
    EXPECT_TRUE (foundDeviceLabel);

    // Item ids are the card's index plus one, so 2 is "Card B". The synchronous notification runs
    // the change before the next line reads the set-up.
    panel.getOutputDeviceBox()->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Card B");
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Card B");
}

TEST_F (AudioDeviceCompTest, ARefusedRateShowsTheAlert)
{
    openFakeDevice();
    auto selector = makeSelector();
    auto& panel = *selector->getSettingsPanel();
    auto& appState = processor->getAppState();
    // The alert text starts empty, so the first check shows that an accepted rate writes nothing
    // and the second that the refused one does.
    appState.setProperty (StateIds::guiAlertPopupText, "", nullptr);
    // In this box the item id is the rate in Hz itself.
    panel.getSampleRateBox()->setSelectedId (44100, juce::sendNotificationSync);
    EXPECT_EQ (appState[StateIds::guiAlertPopupText].toString(), "");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);

    // The alert is a fixed sentence; the card's own error text does not appear in it.
    panel.getSampleRateBox()->setSelectedId ((int) refusedRate, juce::sendNotificationSync);
    EXPECT_EQ (appState[StateIds::guiAlertPopupText].toString(), "Error when trying to open audio device!");
}

TEST_F (AudioDeviceCompTest, ChannelPairsAndLimits)
{
    // A shared beginning is written once, but a number is never split: "input 11" and "input 12"
    // share "input 1", yet the result keeps 11 and 12 whole. Names with nothing in common are
    // joined in full.
    struct PairCase { const char* a; const char* b; const char* pair; };
    for (auto c : { PairCase { "Input 1", "Input 2", "Input 1 + 2" }, PairCase { "input 11", "input 12", "input 11 + 12" },
                    PairCase { "Left", "Right", "Left + Right" } })
        EXPECT_EQ (AudioChannelsList::getNameForChannelPair (c.a, c.b), c.pair);

    openFakeDevice();
    auto selector = makeSelector (8);
    auto* list = selector->getSettingsPanel()->getOutputChannelsList();
    ASSERT_NE (list, nullptr);
    // Five channels as pairs: two pairs and a last single, trimmed name.
    EXPECT_EQ (list->getItems(), juce::StringArray ({ "Out 1 + 2", "Out 3 + 4", "Out 5" }));

    // Bit 0 is the first channel. Turning off the last channel at a minimum of 1 changes nothing.
    // At a maximum of 2, turning on bit 3 of 0011 drops bit 0 and gives 1010, while turning on bit
    // 0 of 0110 drops bit 2 and gives 0011.
    struct FlipCase { int before; int index; int min; int max; int after; };
    for (auto c : { FlipCase { 0b0011, 0, 1, 4, 0b0010 }, FlipCase { 0b0001, 0, 1, 4, 0b0001 },
                    FlipCase { 0b0011, 3, 0, 2, 0b1010 }, FlipCase { 0b0110, 0, 0, 2, 0b0011 } })
    {
        juce::BigInteger bits;
        bits.setBitRangeAsInt (0, 8, (juce::uint32) c.before);
        AudioChannelsList::flipBit (bits, c.index, c.min, c.max);
        EXPECT_EQ (bits.getBitRangeAsInt (0, 8), c.after) << c.before << " flip " << c.index;
    }
}

TEST_F (AudioDeviceCompTest, MidiListsWithoutDevices)
{
    openFakeDevice();
    auto selector = makeSelector();
    auto* inputs = selector->getMidiInputsList();
    ASSERT_NE (inputs, nullptr);
    // The machine may have MIDI inputs, so the height is checked for an empty list alone: two item
    // heights plus 2, or 50 at this width.
    if (inputs->getNumRows() == 0)
        EXPECT_EQ (inputs->getHeight(), 2 * selector->getItemHeight() + 2);

    auto* output = selector->getMidiOutputSelector();
    ASSERT_NE (output, nullptr);
    output->box.setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (manager.getDefaultMidiOutputIdentifier(), juce::String());
}

TEST_F (AudioDeviceCompTest, InputMeterBlocks)
{
    // The counts fit a cube-root scale over seven blocks: 0.125 has the root 0.5, and 3.5 blocks
    // round to 4; 0.001 has 0.1, and 0.7 rounds to 1. Levels above 1 stay at seven.
    struct Case { float level; int lit; };
    for (auto c : { Case { 0.0f, 0 }, Case { 0.001f, 1 }, Case { 0.125f, 4 }, Case { 1.0f, 7 }, Case { 4.0f, 7 } })
        EXPECT_EQ (DMInputLevelMeter::litBlocks (c.level), c.lit) << c.level;
}

TEST_F (AudioDeviceCompTest, NoDeviceLeavesOnlyTheDeviceBox)
{
    openFakeDevice();
    auto selector = makeSelector();
    auto& panel = *selector->getSettingsPanel();
    panel.getOutputDeviceBox()->setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (manager.getCurrentAudioDevice(), nullptr);
    // The manager announces changes by an asynchronous message, so the panel is brought up to date
    // by hand. Its boxes are then asked for again, since those of the closed device are gone.
    panel.updateAllControls();
    EXPECT_EQ (panel.getSampleRateBox(), nullptr);
    EXPECT_EQ (panel.getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel.getOutputChannelsList(), nullptr);
    EXPECT_EQ (panel.getOutputDeviceBox()->getText(), "<< none >>");
    EXPECT_FALSE (panel.getTestButton()->isEnabled());
}
