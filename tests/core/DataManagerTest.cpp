/*
 * Checks the parameter layout that a DataManager registers on a bare processor: order, ids, names,
 * ranges, defaults and texts, and the conversions between plain values, 0..1 values and typed
 * text. Most tests look parameters up by id through the fixture, while the layout tests walk the
 * processor's list by index, so the literal indexes here pin the order a host sees. The later
 * tests change state: they set plain values under a listening host, attach and detach controls,
 * and pass step values from pending to published.
 */
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/ParamKeys.h"
#include "DataManagerTestProcessor.h"

#include <cmath>

namespace
{
    // GoogleTest builds a new fixture for each test, so values set in one test never reach the
    // next. The members depend on their order: dataManager is constructed from the two above it
    // and, being last, is destroyed first.
    struct DataManagerTest : public ::testing::Test
    {
        DataManagerTestProcessor processor;
        juce::ValueTree appState { "AppState" };
        DataManager dataManager { processor, appState };

        // Throws on an unknown id, because the reference it returns cannot be null. GoogleTest
        // reports the exception as a failure of the running test, with the id in the message.
        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* found = dataManager.apvts.getParameter (id);

            if (found == nullptr)
                throw std::runtime_error (("no parameter " + id).toStdString());

            return *found;
        }

        // Gives the value in the parameter's own units (dB, seconds, Hz), not the 0..1 form that
        // getValue() returns. The id must exist, since the pointer is dereferenced unchecked.
        float plainValue (const juce::String& id)
        {
            return dataManager.apvts.getRawParameterValue (id)->load();
        }
    };

    // Expects a parameter that carries an id: the cast result is used without a check, so a null
    // pointer or a parameter of another kind would crash the test instead of failing it.
    juce::String idOf (juce::AudioProcessorParameter* p)
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
    }
}

// The total follows from the blocks: 64 pads of 51 make 3264, 2 sends of 15 bring it to 3294, 5
// buses of 22 to 3404, and two single parameters end the list at 3406.
TEST_F (DataManagerTest, HoldsTheHostParametersInLayoutOrder)
{
    const auto& parameters = processor.getParameters();
    // Stops the test on a wrong size, because the cases below index the list directly.
    ASSERT_EQ (parameters.size(), 3406);
    ASSERT_EQ (DataManager::numParameters, 3406);

    struct Case { int index; const char* id; const char* name; };

    // Ids count from 0 while pad and send names count from 1, so Mute0 is shown under Pad 1. Buses
    // differ: bus 0 is the Master and bus 1 is shown as Bus 1. An id ends in its pad number, so
    // PadSend10 is PadSend1 of pad 0. As a worked index, FilterCut12 is 51 * 12 + 38 = 650, and 38
    // is effect offset 7 after the pad's 31 own parameters.
    const Case cases[] =
    {
        { 0, "Mute0", "Pad 1: Mute" },
        { 2, "LayersSumGain0", "Pad 1: Layers Sum Gain" },
        { 28, "HumanizeStart0", "Pad 1: Humanize Sample Start" },
        { 29, "PadSend10", "Pad 1: Send 1" },
        { 30, "PadSend20", "Pad 1: Send 2" },
        { 31, "DistortionIsOn0", "Pad 1: Distortion On" },
        { 50, "TransientGain0", "Pad 1: Transient Gain" },
        { 51, "Mute1", "Pad 2: Mute" },
        { 51 * 12 + 3, "Volume12", "Pad 13: Volume" },
        { 51 * 12 + 30 + 8, "FilterCut12", "Pad 13: Filter Cut" },
        { 3263, "TransientGain63", "Pad 64: Transient Gain" },
        { 3264, "SendIsOn0", "Send 1: On" },
        { 3266, "DelayTimeSync0", "Send 1: Delay Time Sync" },
        { 3279, "SendIsOn1", "Send 2: On" },
        { 3281, "DelayTimeSync1", "Send 2: Delay Time Sync" },
        { 3293, "ReverbVolume1", "Send 2: Reverb Volume" },
        { 3294, "VolumeBus0", "Master Volume" },
        { 3295, "PanBus0", "Master Pan" },
        { 3303, "FilterCutBus0", "Master Filter Cut" },
        { 3316, "VolumeBus1", "Bus 1: Volume" },
        { 3294 + 22 * 3 + 9, "FilterCutBus3", "Bus 3: Filter Cut" },
        { 3403, "TransientGainBus4", "Bus 4: Transient Gain" },
        { 3404, "GlobalVolume", "Global Volume" },
        { 3405, "NotifyDAW", "======" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* p = parameters[c.index];
        EXPECT_EQ (idOf (p), c.id);
        EXPECT_EQ (p->getName (100), c.name);
        EXPECT_EQ (p->getParameterIndex(), c.index);
    }
}

TEST_F (DataManagerTest, IdsAreUniqueAndFollowTheGroupPattern)
{
    // A set drops duplicates, so it reaches the full count only if no two parameters share an id.
    std::set<juce::String> ids;

    for (auto* p : processor.getParameters())
        ids.insert (idOf (p));

    EXPECT_EQ (ids.size(), 3406u);

    // every pad and bus has the same 20 effect parameters at the same offset
    for (int pad = 0; pad < 64; ++pad)
        EXPECT_EQ (idOf (processor.getParameters()[pad * 51 + 31 + 13]), "CompAttack" + juce::String (pad));

    // A bus has 2 parameters of its own before the effects where a pad has 31, so effect offset 13
    // falls at 3294 + 2 + 13 = 3309 for bus 0 and at 31 + 13 = 44 for pad 0.
    for (int bus = 0; bus < 5; ++bus)
        EXPECT_EQ (idOf (processor.getParameters()[3294 + bus * 22 + 2 + 13]), "CompAttackBus" + juce::String (bus));
}

// Ties the key lists in ParamKeys to the registered layout, so that a key added, renamed or moved
// on one side alone fails here. The strides 22, 15 and 51 are written out as numbers, which also
// pins the block sizes.
TEST_F (DataManagerTest, TheSharedKeyListsNameTheLayoutsParameters)
{
    const auto& parameters = processor.getParameters();

    // buses and sends: the key lists are in host-parameter order
    for (int bus = 0; bus < DataManager::numBuses; ++bus)
        for (int i = 0; i < DataManager::numBusParameters; ++i)
            EXPECT_EQ (idOf (parameters[DataManager::firstBusParameterIndex + bus * 22 + i]),
                       ParamKeys::busKeys[i] + DataManager::busIdSuffix (bus));

    for (int send = 0; send < DataManager::numSends; ++send)
        for (int i = 0; i < DataManager::numSendParameters; ++i)
            EXPECT_EQ (idOf (parameters[DataManager::firstSendParameterIndex + send * 15 + i]),
                       ParamKeys::sendKeys[i] + DataManager::sendIdSuffix (send));

    // pads: the key list (in stored-pad order) names exactly the 51 parameters of each pad
    for (int pad : { 0, 9, 63 })
    {
        // Sets are compared because the two lists hold the same keys in different orders. A key
        // listed twice still shows, since keyIds would then be smaller than layoutIds.
        std::set<juce::String> layoutIds, keyIds;

        for (int i = 0; i < DataManager::numPadParameters; ++i)
        {
            layoutIds.insert (idOf (parameters[pad * 51 + i]));
            keyIds.insert (ParamKeys::padKeys[i] + DataManager::padIdSuffix (pad));
        }

        EXPECT_EQ (layoutIds, keyIds);
    }
}

// Saved projects and host automation depend on these numbers: a changed range or skew would give
// the same normalised value another meaning.
TEST_F (DataManagerTest, RangesDefaultsTextsAndVersionHints)
{
    struct Case
    {
        const char* id;
        float minimum, maximum, skew;
        bool symmetric;
        float defaultValue;
        const char* defaultText;
        int version;
    };

    // The default texts also show how units are chosen. Times are held in seconds and switch from
    // ms to s, so 0.01 reads 10.00ms and 1.0 reads 1.00s; frequencies switch to kHz, so 1000 reads
    // 1.00kHz. Some values have a text of their own: -100 dB as a send level reads -inf dB, 16
    // bits reads OFF, and division 13 reads 1/4.
    const Case cases[] =
    {
        { "LayersSumGain5", -100.0f, 12.0f, 3.5f, false, 0.0f, "0.00dB", 1 },
        { "Volume0", -100.0f, 12.0f, 3.5f, false, 0.0f, "0.00dB", 1 },
        { "Pan63", -1.0f, 1.0f, 1.0f, false, 0.0f, "Center", 1 },
        { "Pitch7", -24.0f, 24.0f, 1.0f, false, 0.0f, "0.00", 1 },
        { "AmpAttack0", 0.0f, 15.0f, 0.17f, false, 0.0f, "0.00ms", 1 },
        { "AmpHold0", 0.0f, 15.0f, 0.17f, false, 15.0f, "15.00s", 1 },
        { "AmpSustain0", 0.0f, 1.0f, 1.0f, false, 1.0f, "1.0000000", 1 },
        { "AmpRelease0", 0.0f, 15.0f, 0.17f, false, 1.0f, "1.00s", 1 },
        { "FilterEnvAmount3", -1.0f, 1.0f, 1.0f, false, 0.0f, "0.0%", 1 },
        { "FilterHold3", 0.0f, 15.0f, 0.17f, false, 15.0f, "15.00s", 1 },
        { "FilterSustain3", 0.0f, 1.0f, 1.0f, false, 1.0f, "1.0000000", 1 },
        { "VelToAmp0", 0.0f, 1.0f, 1.0f, false, 1.0f, "100.0%", 1 },
        { "VelToPitch0", -12.0f, 12.0f, 0.75f, true, 0.0f, "0.00", 1 },
        { "VelToFilterCut0", -1.0f, 1.0f, 0.5f, true, 0.0f, "0.0%", 1 },
        { "HumanizeVelocity0", 0.0f, 0.5f, 1.0f, false, 0.0f, "0.0%", 1 },
        { "HumanizePitch0", 0.0f, 2.0f, 1.0f, false, 0.0f, "0.00", 1 },
        { "HumanizeTime0", 0.0f, 0.05f, 1.0f, false, 0.0f, "0.00ms", 1 },
        { "HumanizeStart0", 0.0f, 0.05f, 1.0f, false, 0.0f, "0.00ms", 2 },
        { "HumanizeStart63", 0.0f, 0.05f, 1.0f, false, 0.0f, "0.00ms", 2 },
        { "PadSend10", -100.0f, 12.0f, 3.5f, false, -100.0f, "-inf dB", 1 },
        { "PadSend263", -100.0f, 12.0f, 3.5f, false, -100.0f, "-inf dB", 1 },
        { "BitCrusherBits0", 1.0f, 16.0f, 1.0f, false, 16.0f, "OFF", 1 },
        { "BitCrusherRateBus2", 0.0f, 1.0f, 1.75f, false, 1.0f, "100.0%", 1 },
        { "RingFreq9", 20.0f, 16000.0f, 0.23f, false, 1000.0f, "1.00kHz", 1 },
        { "FilterCut0", 20.0f, 20000.0f, 0.2299f, false, 1000.0f, "1.00kHz", 1 },
        { "FilterCutBus0", 20.0f, 20000.0f, 0.2299f, false, 1000.0f, "1.00kHz", 1 },
        { "CompThreshold0", -70.0f, 0.0f, 1.0f, false, 0.0f, "0.00dB", 1 },
        { "CompRatio0", 1.0f, 20.0f, 0.375f, false, 1.0f, "1.00", 1 },
        { "CompAttack0", 0.00001f, 0.25f, 0.25f, false, 0.01f, "10.00ms", 1 },
        { "CompRelease0", 0.01f, 2.0f, 0.25f, false, 0.02f, "20.00ms", 1 },
        { "CompMakeupBus4", -6.0f, 18.0f, 1.0f, false, 0.0f, "0.00dB", 1 },
        { "TransientAttack0", -1.0f, 1.0f, 1.0f, false, 0.0f, "0.0%", 1 },
        { "TransientGain0", -12.0f, 12.0f, 1.0f, false, 0.0f, "0.00dB", 1 },
        { "DelayTimeSync0", 0.0f, 23.0f, 1.0f, false, 13.0f, "1/4", 1 },
        { "DelayTimeFree1", 0.001f, 2.0f, 0.5f, false, 0.3f, "300.00ms", 1 },
        { "DelayFeedback0", -100.0f, 0.0f, 5.0f, false, -10.0f, "-10.00dB", 1 },
        { "DelayPPWidth0", 0.0f, 1.0f, 1.0f, false, 0.0f, "0.0%", 1 },
        { "DelayLP0", 20.0f, 20000.0f, 0.25f, false, 20000.0f, "20.00kHz", 1 },
        { "DelayHP1", 20.0f, 20000.0f, 0.25f, false, 20.0f, "20.00Hz", 1 },
        { "DelayVolume0", -100.0f, 12.0f, 3.5f, false, 0.0f, "0.00dB", 1 },
        { "ReverbPredelay0", 0.0f, 0.5f, 0.5f, false, 0.0f, "0.00ms", 1 },
        { "ReverbSize0", 0.0f, 1.0f, 1.0f, false, 0.6f, "60.0%", 1 },
        { "ReverbDamp1", 0.0f, 1.0f, 1.0f, false, 0.3f, "30.0%", 1 },
        { "ReverbWidth0", 0.0f, 1.0f, 1.0f, false, 0.8f, "80.0%", 1 },
        { "ReverbLP1", 20.0f, 20000.0f, 0.25f, false, 20000.0f, "20.00kHz", 1 },
        { "ReverbVolume0", -100.0f, 12.0f, 3.5f, false, 0.0f, "0.00dB", 1 },
        { "VolumeBus0", -100.0f, 12.0f, 3.5f, false, 0.0f, "0.00dB", 1 },
        { "PanBus3", -1.0f, 1.0f, 1.0f, false, 0.0f, "Center", 1 },
        { "GlobalVolume", -100.0f, 12.0f, 3.5f, false, 0.0f, "0.00dB", 2 },
        { "NotifyDAW", 0.0f, 1.0f, 1.0f, false, 0.0f, "0.0000000", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto& p = parameter (c.id);
        // The number parameters must be floats, including the stepped-looking DelayTimeSync; the
        // switches are covered by their own test.
        auto* asFloat = dynamic_cast<juce::AudioParameterFloat*> (&p);
        ASSERT_NE (asFloat, nullptr);

        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.minimum);
        EXPECT_FLOAT_EQ (range.end, c.maximum);
        EXPECT_FLOAT_EQ (range.skew, c.skew);
        EXPECT_EQ (range.symmetricSkew, c.symmetric);
        // An interval of 0 means the range does no snapping, so a value between two whole numbers
        // is kept as it is, even for DelayTimeSync and BitCrusherBits.
        EXPECT_EQ (range.interval, 0.0f);
        // the tree keeps values through the normalised form: allow its rounding
        const auto tolerance = 1.0e-6f * juce::jmax (1.0f, std::abs (c.defaultValue));
        // The tolerance grows with the default: 0.02 for 20000 Hz, but 0.000001 for defaults up to
        // 1. The current value and the declared default are checked separately, since a new
        // instance has to start at its defaults.
        EXPECT_NEAR (plainValue (c.id), c.defaultValue, tolerance);
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue, tolerance);
        EXPECT_EQ (p.getCurrentValueAsText(), c.defaultText);
        EXPECT_EQ (p.getVersionHint(), c.version);
        EXPECT_TRUE (p.getLabel().isEmpty());
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_FALSE (p.isOrientationInverted());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F (DataManagerTest, SwitchesAreBooleansThatStartOff)
{
    const char* switchIds[] = { "Mute0", "Solo17", "VelPlusMode3", "AmpEnvIsOn63", "FilterEnvIsOn1", "HumanizeIsOn2",
                                "DistortionIsOn5", "FilterIsOnBus0", "CompIsOnBus4", "TransientIsOn63",
                                "SendIsOn0", "DelaySyncIsOn1" };

    for (auto* id : switchIds)
    {
        SCOPED_TRACE (id);
        auto* asBool = dynamic_cast<juce::AudioParameterBool*> (&parameter (id));
        ASSERT_NE (asBool, nullptr);
        EXPECT_FALSE (asBool->get());
        EXPECT_EQ (asBool->getVersionHint(), 1);
    }

    // The ids above are only samples. The count over the whole list, 640 + 4 + 20 = 664, catches a
    // switch declared as a float, or the reverse, anywhere else in the layout.
    int numSwitches = 0;

    for (auto* p : processor.getParameters())
        if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            ++numSwitches;

    // 10 per pad (6 own + 4 effect), 2 per send, 4 per bus
    EXPECT_EQ (numSwitches, 64 * 10 + 2 * 2 + 5 * 4);
}

TEST_F (DataManagerTest, SkewRunsFromTheMinimumExceptForTheSymmetricVelocityAmounts)
{
    // symmetric: 0 sits at the middle of the travel
    EXPECT_NEAR (parameter ("VelToPitch0").convertTo0to1 (0.0f), 0.5f, 1.0e-6f);
    // The range is -1..1 with skew 0.5. A skew counted from the minimum would put 0 at 0.5 ^ 0.5,
    // about 0.71, so the result 0.5 tells the two kinds apart.
    EXPECT_NEAR (parameter ("VelToFilterCut40").convertTo0to1 (0.0f), 0.5f, 1.0e-6f);

    // from the minimum: normalised = proportion ^ skew
    EXPECT_NEAR (parameter ("Volume0").convertTo0to1 (0.0f), std::pow (100.0f / 112.0f, 3.5f), 1.0e-5f);
    // One second of a 0..15 s range lands at about 0.63, so the short times get most of the
    // travel.
    EXPECT_NEAR (parameter ("AmpRelease0").convertTo0to1 (1.0f), std::pow (1.0f / 15.0f, 0.17f), 1.0e-5f);
    // The minimum is taken off first: (1000 - 20) / (20000 - 20) = 980 / 19980, which the skew
    // lifts to about 0.5. The default cutoff therefore sits mid-travel.
    EXPECT_NEAR (parameter ("FilterCut0").convertTo0to1 (1000.0f), std::pow (980.0f / 19980.0f, 0.2299f), 1.0e-5f);
}

TEST_F (DataManagerTest, EveryShownTextReadsBackToTheSameText)
{
    // A host that types what a parameter shows must get that value back.
    const float positions[] = { 0.0f, 0.001f, 0.1f, 0.25f, 0.5f, 0.61f, 0.75f, 0.9f, 0.999f, 1.0f };

    // Runs over the whole list with ten positions each, so a parameter added later is covered
    // without a new case.
    for (auto* p : processor.getParameters())
    {
        for (auto position : positions)
        {
            const auto shown = p->getText (position, 1024);
            const auto readBack = p->getValueForText (shown);

            // Either the same text again, or a value within the display's last digit (a value
            // just under a unit or "OFF" boundary shows rounded up: "15.99" bits are "OFF").
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            // The difference is taken in plain units because a normalised one would mean something
            // else in each range. The limit 0.0051 is just over half of the last digit in a text
            // with two decimals.
            const auto plainDifference = std::abs (ranged->convertFrom0to1 (readBack) - ranged->convertFrom0to1 (position));

            // Fails only when both the text and the value differ. A cutoff shown in kHz has steps
            // of 10 Hz, so its plain value may be off by several Hz, and there the equal text is
            // what passes it.
            if (p->getText (readBack, 1024) != shown && plainDifference > 0.0051f)
                ADD_FAILURE() << idOf (p) << " at " << position << ": \"" << shown << "\" reads back as \""
                              << p->getText (readBack, 1024) << "\"";
        }
    }
}

TEST_F (DataManagerTest, TypedDisplayTextsSetTheShownValue)
{
    struct Case { const char* id; const char* text; float plain; };

    // The units in a text scale the number: 250.00ms becomes 0.25 s and 1.00kHz becomes 1000 Hz.
    // The pan side sets the sign, so 50.0% L is -0.5. For the delay time, a division name and a
    // bare index are both accepted.
    const Case cases[] =
    {
        { "Volume3", "-inf dB", -100.0f },
        { "GlobalVolume", "-6.00dB", -6.0f },
        { "Pan3", "50.0% L", -0.5f },
        { "PanBus2", "25.0% R", 0.25f },
        { "FilterCut3", "1.00kHz", 1000.0f },
        { "RingFreqBus1", "440.00Hz", 440.0f },
        { "AmpAttack3", "250.00ms", 0.25f },
        { "AmpAttack3", "1.50s", 1.5f },
        { "AmpAttack3", "500", 15.0f },          // a bare number is seconds, clamped by the range
        { "BitCrusherBits3", "OFF", 16.0f },
        { "BitCrusherBits3", "8.00", 8.0f },
        { "BitCrusherBits3", "abc", 1.0f },      // no number reads 0, clamped to 1 bit
        { "DelayTimeSync1", "1/8d", 11.0f },
        { "DelayTimeSync1", "13", 13.0f },
        { "ReverbSize0", "60.0%", 0.6f },
        { "Mute5", "On", 1.0f },
        { "NotifyDAW", "0.25", 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        auto& p = parameter (c.id);
        // The text is only converted, never set on the parameter, so cases that reuse an id do not
        // affect each other.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.plain, 1.0e-4f);
    }
}

// The division is an index stored as a float in 0..1 form. Index 13 is kept as 13 / 23 and may
// come back slightly off 13, so getNoteDivisionIndex has to find the same index again for all 24.
TEST_F (DataManagerTest, EveryDelayDivisionSurvivesTheNormalisedForm)
{
    auto& delayTime = parameter ("DelayTimeSync1");

    for (int index = 0; index < 24; ++index)
    {
        SCOPED_TRACE (index);
        const auto& name = getNoteDivisionNames()[index];

        // First way in: the plain index, as code would set it. The text and the index are both
        // read back from the stored value.
        setPlainParameterValue (dataManager.apvts, "DelayTimeSync1", (float) index);
        EXPECT_EQ (delayTime.getCurrentValueAsText(), name);
        EXPECT_EQ (getNoteDivisionIndex (plainValue ("DelayTimeSync1")), index);

        // Second way in: the division's name, as a host would send typed text.
        delayTime.setValueNotifyingHost (delayTime.getValueForText (name));
        EXPECT_EQ (getNoteDivisionIndex (plainValue ("DelayTimeSync1")), index);
    }
}

TEST_F (DataManagerTest, SetPlainParameterValueGoesThroughTheRangeAndNotifiesTheHost)
{
    TestHostListener host;
    processor.addListener (&host);

    setPlainParameterValue (dataManager.apvts, "Volume12", -6.0f);
    EXPECT_NEAR (plainValue ("Volume12"), -6.0f, 1.0e-4f);
    // -6 dB lies 94 above the minimum of -100 in a span of 112, and the skew of 3.5 turns 94 / 112
    // into about 0.54.
    EXPECT_NEAR (parameter ("Volume12").getValue(), std::pow (94.0f / 112.0f, 3.5f), 1.0e-5f);
    // Exactly one notification per call, delivered before the call returns. The count and the
    // index would expose a doubled notification or one sent for the wrong parameter.
    EXPECT_EQ (host.valueChanges, 1);
    EXPECT_EQ (host.lastIndex, 51 * 12 + 3);

    // The symmetric range has to be honoured on this path as well, so 0 semitones gives the middle
    // of the travel.
    setPlainParameterValue (dataManager.apvts, "VelToPitch0", 0.0f);
    EXPECT_NEAR (parameter ("VelToPitch0").getValue(), 0.5f, 1.0e-6f);

    // beyond the range: the ends
    setPlainParameterValue (dataManager.apvts, "Volume12", 500.0f);
    EXPECT_FLOAT_EQ (parameter ("Volume12").getValue(), 1.0f);
    setPlainParameterValue (dataManager.apvts, "Volume12", -1.0e9f);
    EXPECT_FLOAT_EQ (parameter ("Volume12").getValue(), 0.0f);
    // Returns from the lower end to the upper one, so the 1.0 below cannot be left over from the
    // earlier call.
    setPlainParameterValue (dataManager.apvts, "Volume12", 500.0f);
    EXPECT_FLOAT_EQ (parameter ("Volume12").getValue(), 1.0f);

    // unknown ids change nothing; a value that is no finite number takes the default
    const auto changesBefore = host.valueChanges;
    // Pads run from 0 to 63, so Volume64 is the first pad id past the end.
    setPlainParameterValue (dataManager.apvts, "Volume64", 0.0f);
    setPlainParameterValue (dataManager.apvts, "NoSuchParameter", 0.0f);
    EXPECT_EQ (host.valueChanges, changesBefore);
    for (float hostile : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
    {
        // Moves the value to the top before each try. The default of 0 dB is about 0.67 in 0..1
        // form, so finding it afterwards proves that the second call wrote it and did not merely
        // leave the value alone.
        setPlainParameterValue (dataManager.apvts, "Volume12", 500.0f);
        setPlainParameterValue (dataManager.apvts, "Volume12", hostile);
        EXPECT_FLOAT_EQ (parameter ("Volume12").getValue(), parameter ("Volume12").getDefaultValue());
    }

    // switches
    setPlainParameterValue (dataManager.apvts, "Mute3", 1.0f);
    // The cast is to a reference, so a parameter of another type throws here instead of giving a
    // null pointer.
    EXPECT_TRUE (dynamic_cast<juce::AudioParameterBool&> (parameter ("Mute3")).get());

    // The listener is a local and dies before the fixture's processor, which would otherwise keep
    // a pointer to it.
    processor.removeListener (&host);
}

TEST_F (DataManagerTest, AttachmentListsAreClearedByClearOwnedObjectLists)
{
    EXPECT_TRUE (dataManager.clearOwnedObjectLists());   // empty lists: nothing changes
    EXPECT_TRUE (dataManager.sliderAttachments.empty());

    // These controls are locals, while the attachment lists belong to the fixture's dataManager
    // and outlive them. The lists must be cleared before the test ends, or the attachments would
    // later detach from controls that no longer exist.
    juce::Slider slider;
    juce::ToggleButton button;
    dataManager.sliderAttachments.push_back (std::make_unique<OwnedSliderAttachment> (dataManager.apvts, "Volume0", slider));
    dataManager.buttonAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (dataManager.apvts, "Mute0", button));

    // an attached slider shows and reads the parameter's own texts
    EXPECT_EQ (slider.getTextFromValue (-6.0), "-6.00dB");
    EXPECT_NEAR (slider.getValueFromText ("-inf dB"), -100.0, 1.0e-3);

    EXPECT_TRUE (dataManager.clearOwnedObjectLists());
    EXPECT_TRUE (dataManager.sliderAttachments.empty());
    EXPECT_TRUE (dataManager.buttonAttachments.empty());

    // detached: moving the slider no longer reaches the parameter, and its texts no longer go
    // through it (a layer's parameters go with the layer while its knobs still show)
    slider.setValue (-20.0, juce::sendNotificationSync);
    // The synchronous notification runs the slider's callbacks inside setValue, so an attachment
    // still in place would have brought -20 dB here already. The parameter keeps its default of 0
    // dB instead.
    EXPECT_NEAR (plainValue ("Volume0"), 0.0f, 1.0e-6f);
    // Both functions must be empty, not just unused: one left behind could call into a parameter
    // that is gone.
    EXPECT_FALSE (static_cast<bool> (slider.textFromValueFunction));
    EXPECT_FALSE (static_cast<bool> (slider.valueFromTextFunction));
    EXPECT_FALSE (slider.getTextFromValue (-6.0).contains ("dB"));
}

// Follows one record through its cycle: set as pending, published, filter change taken, reset. It
// uses no fixture and builds its own processor, which must be declared before the DataManager that
// refers to it.
TEST (PadStepValues, StartNeutralAndFollowTheSequencerHandOver)
{
    DataManagerTestProcessor processor;
    DataManager dataManager { processor, juce::ValueTree ("AppState") };

    for (auto& record : dataManager.padStepValues)
    {
        EXPECT_EQ (record.pendingPan, 0);
        EXPECT_EQ (record.pan.load(), 0);
        EXPECT_EQ (record.pitch.load(), 0);
        EXPECT_EQ (record.cents.load(), 0);
        EXPECT_EQ (record.filter.load(), 0);
        EXPECT_FALSE (record.hasPending.load());
        EXPECT_FALSE (record.filterChanged.load());
        EXPECT_TRUE (record.isNeutral.load());
    }

    auto& record = dataManager.padStepValues[5];

    // The arguments are pan, pitch, cents and filter, in that order; the four different values
    // would expose a swapped pair after publishing.
    record.setPending (-50, 7, 25, 30);
    EXPECT_EQ (record.pan.load(), 0);   // not active before the sequencer publishes
    EXPECT_TRUE (record.hasPending.load());

    // Publishing moves all four values over, clears hasPending so that the same step is not
    // applied again, and drops isNeutral.
    record.publishPending();
    EXPECT_EQ (record.pan.load(), -50);
    EXPECT_EQ (record.pitch.load(), 7);
    EXPECT_EQ (record.cents.load(), 25);
    EXPECT_EQ (record.filter.load(), 30);
    EXPECT_FALSE (record.isNeutral.load());
    EXPECT_FALSE (record.hasPending.load());

    // Taking the change also clears it, so one published change is reported once and the second
    // call gives false.
    EXPECT_TRUE (record.takeFilterChange());
    EXPECT_FALSE (record.takeFilterChange());

    // Going back to neutral is itself a filter change, here from 30 to 0. The flag that was just
    // taken must therefore be raised again, or a reader that waits for it would keep the old
    // filter offset.
    record.resetToNeutral();
    EXPECT_EQ (record.pan.load(), 0);
    EXPECT_EQ (record.filter.load(), 0);
    EXPECT_TRUE (record.isNeutral.load());
    EXPECT_TRUE (record.takeFilterChange());

    // the other pads were not touched
    EXPECT_TRUE (dataManager.padStepValues[4].isNeutral.load());
    EXPECT_FALSE (dataManager.padStepValues[6].filterChanged.load());
}
