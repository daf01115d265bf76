/*
 * Pins down how parameter values become display texts, how typed text becomes a value again, and
 * the note division table behind the synced delay times. DataManager::getAttributes supplies the
 * attributes of a kind, and textOf and valueOf call the two functions stored in them. Tables of
 * exact cases fix rounding, units and thresholds; a sweep then checks that a shown text reads back
 * to a value with that same text. The bit crusher and delay time converters are called directly,
 * without attributes. Test data is local to its test, so the order of the tests does not matter.
 */
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/NoteDivisions.h"
#include "core/ParameterTexts.h"

namespace
{
    // The stored function must not be empty, since calling an empty std::function throws; kinds
    // outside the list have none and are tested without this helper.
    juce::String textOf (const juce::AudioParameterFloatAttributes& attributes, float value)
    {
        return attributes.getStringFromValueFunction() (value, 3);   // a short maximum length is ignored
    }

    float valueOf (const juce::AudioParameterFloatAttributes& attributes, const juce::String& text)
    {
        return attributes.getValueFromStringFunction() (text);
    }
}

TEST (ParameterTexts, ValueToTextOfEveryKind)
{
    struct Case { AttFuncType kind; float value; const char* text; };

    // The rows sit on both sides of a switch in format. Pan shows "Center" up to and including
    // 0.001 either way, while 0.0011 is already "0.1% R"; time changes from ms to s at 1.0,
    // frequency from Hz to kHz at 1000. Decibels still print a number at -99 but "-inf dB" at
    // -99.5.
    const Case cases[] =
    {
        { AttFuncType::Number, 12.0f, "12.00" },
        { AttFuncType::Number, -3.5f, "-3.50" },
        { AttFuncType::Pan, 0.001f, "Center" },
        { AttFuncType::Pan, -0.001f, "Center" },
        { AttFuncType::Pan, 0.0f, "Center" },
        { AttFuncType::Pan, 0.0011f, "0.1% R" },
        { AttFuncType::Pan, 0.25f, "25.0% R" },
        { AttFuncType::Pan, -0.5f, "50.0% L" },
        { AttFuncType::Pan, -1.0f, "100.0% L" },
        { AttFuncType::Decibels, -99.0f, "-99.00dB" },
        { AttFuncType::Decibels, -99.5f, "-inf dB" },
        { AttFuncType::Decibels, -100.0f, "-inf dB" },
        { AttFuncType::Decibels, 12.0f, "12.00dB" },
        { AttFuncType::Decibels, -6.0f, "-6.00dB" },
        { AttFuncType::Time, 0.999f, "999.00ms" },
        { AttFuncType::Time, 0.25f, "250.00ms" },
        { AttFuncType::Time, 1.0f, "1.00s" },
        { AttFuncType::Time, 0.0f, "0.00ms" },
        { AttFuncType::Time, 15.0f, "15.00s" },
        { AttFuncType::Time, 1.5f, "1.50s" },
        { AttFuncType::Frequency, 999.0f, "999.00Hz" },
        { AttFuncType::Frequency, 440.0f, "440.00Hz" },
        { AttFuncType::Frequency, 1000.0f, "1.00kHz" },
        { AttFuncType::Frequency, 20000.0f, "20.00kHz" },
        { AttFuncType::Percent, 0.6f, "60.0%" },
        { AttFuncType::Percent, -1.0f, "-100.0%" },
        { AttFuncType::Percent, 0.0f, "0.0%" },
    };

    for (const auto& c : cases)
    {
        // Four decimals keep neighbouring cases apart in a failure message: 0.0011 and 0.001 would
        // look the same with two.
        SCOPED_TRACE (juce::String ((int) c.kind) + " " + juce::String (c.value, 4));
        EXPECT_EQ (textOf (DataManager::getAttributes (c.kind), c.value), juce::String (c.text));
    }
}

TEST (ParameterTexts, TypedTextReadsBackInTheParametersUnit)
{
    struct Case { AttFuncType kind; const char* text; float value; };

    // A suffix scales or signs the number: "250.00ms" is divided by 1000, "2 kHz" multiplied by
    // 1000, and "50.0% L" becomes -0.5 because L means the negative side. Upper and lower case
    // count the same, as "-INF" and "100.0% l" show. Text without a number gives 0 instead of an
    // error.
    const Case cases[] =
    {
        // plain numbers are in the parameter's own unit (percent for pan and percent kinds)
        { AttFuncType::Number, "12.00", 12.0f },
        { AttFuncType::Number, "  +-3.5", -3.5f },
        { AttFuncType::Number, "1,5", 1.0f },        // a comma ends the number
        { AttFuncType::Number, "abc", 0.0f },
        { AttFuncType::Number, "", 0.0f },
        { AttFuncType::Pan, "50", 0.5f },
        { AttFuncType::Pan, "-25", -0.25f },
        { AttFuncType::Pan, "Center", 0.0f },
        { AttFuncType::Decibels, "+6", 6.0f },
        { AttFuncType::Decibels, "-6.00dB", -6.0f },
        { AttFuncType::Time, "1.50s", 1.5f },
        { AttFuncType::Time, "2", 2.0f },
        { AttFuncType::Frequency, "440.00Hz", 440.0f },
        { AttFuncType::Frequency, "440", 440.0f },
        { AttFuncType::Percent, "60", 0.6f },
        { AttFuncType::Percent, "+60%", 0.6f },
        { AttFuncType::Percent, "-100.0%", -1.0f },

        // the texts the display writes read back as the values they show
        { AttFuncType::Decibels, "-inf dB", -100.0f },
        { AttFuncType::Decibels, "-INF", -100.0f },
        { AttFuncType::Pan, "50.0% L", -0.5f },
        { AttFuncType::Pan, "25.0% R", 0.25f },
        { AttFuncType::Pan, "100.0% l", -1.0f },
        { AttFuncType::Frequency, "1.00kHz", 1000.0f },
        { AttFuncType::Frequency, "2 kHz", 2000.0f },
        { AttFuncType::Frequency, "20.00kHz", 20000.0f },
        { AttFuncType::Time, "250.00ms", 0.25f },
        { AttFuncType::Time, "500 ms", 0.5f },
        { AttFuncType::Time, "0.00ms", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.kind) + " \"" + c.text + "\"");
        // The tolerance leaves room for rounding in the small values, such as 60 / 100. At 20000
        // neighbouring floats are about 0.002 apart, so there it amounts to exact equality.
        EXPECT_NEAR (valueOf (DataManager::getAttributes (c.kind), c.text), c.value, 1.0e-5f);
    }
}

TEST (ParameterTexts, ParseNumericTextReadsTheLeadingNumber)
{
    struct Case { const char* text; float value; };

    // Leading spaces and plus signs are skipped, so "++ 7" gives 7, and reading stops at the first
    // character that cannot belong to the number. Digits further on are not searched for: "x12"
    // gives 0.
    for (auto c : { Case { " 12.5dB", 12.5f }, Case { "++ 7", 7.0f }, Case { "-0.25", -0.25f },
                    Case { "OFF", 0.0f }, Case { "3,75", 3.0f }, Case { "x12", 0.0f } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_FLOAT_EQ (parseNumericText (c.text), c.value);
    }

    // hundreds of digits stay a finite number that a range can clamp
    EXPECT_TRUE (std::isfinite (parseNumericText (juce::String::repeatedString ("9", 400))));
}

TEST (ParameterTexts, EveryKindRoundTripsItsOwnText)
{
    // The ranges include the switches in format tested above, such as 1 s and 1000 Hz, so the
    // round trip is also tried on both sides of them.
    struct Sweep { AttFuncType kind; float minimum, maximum; };

    for (auto sweep : { Sweep { AttFuncType::Number, -24.0f, 24.0f }, Sweep { AttFuncType::Pan, -1.0f, 1.0f },
                        Sweep { AttFuncType::Decibels, -100.0f, 12.0f }, Sweep { AttFuncType::Time, 0.0f, 15.0f },
                        Sweep { AttFuncType::Frequency, 20.0f, 20000.0f }, Sweep { AttFuncType::Percent, -1.0f, 1.0f } })
    {
        const auto attributes = DataManager::getAttributes (sweep.kind);

        for (int i = 0; i <= 200; ++i)
        {
            // 201 evenly spaced points with both ends included: for frequency the step is 99.9 Hz,
            // so i = 0 gives 20, i = 1 gives 119.9 and i = 200 gives 20000.
            const auto value = sweep.minimum + (sweep.maximum - sweep.minimum) * (float) i / 200.0f;
            const auto shown = textOf (attributes, value);
            const auto readBack = valueOf (attributes, shown);

            SCOPED_TRACE (juce::String ((int) sweep.kind) + " " + juce::String (value) + " -> " + shown);
            // Texts are compared, not values, because the display rounds. 1019 Hz shows as
            // "1.02kHz" and reads back as 1020, which differs from the start but shows the same
            // text again.
            EXPECT_EQ (textOf (attributes, readBack), shown);
        }
    }
}

TEST (ParameterTexts, BitCrusherBits)
{
    using namespace ParameterTexts;

    EXPECT_EQ (bitCrusherBitsToText (15.98f), "15.98");
    EXPECT_EQ (bitCrusherBitsToText (8.0f), "8.00");
    // The text changes to "OFF" a little below the top of 16, so 15.99 is already off while 15.98
    // still prints its number.
    EXPECT_EQ (bitCrusherBitsToText (15.99f), "OFF");
    EXPECT_EQ (bitCrusherBitsToText (16.0f), "OFF");

    // The word has to be recognised apart from the number parser, which gives 0 for it and would
    // land at the opposite end from 16.
    EXPECT_FLOAT_EQ (bitCrusherBitsFromText ("OFF"), 16.0f);
    EXPECT_FLOAT_EQ (bitCrusherBitsFromText (" off"), 16.0f);
    EXPECT_FLOAT_EQ (bitCrusherBitsFromText ("8.00"), 8.0f);
    EXPECT_FLOAT_EQ (bitCrusherBitsFromText ("abc"), 0.0f);   // the range clamps this to 1 bit
}

TEST (ParameterTexts, DelayTimeSync)
{
    using namespace ParameterTexts;

    EXPECT_EQ (delayTimeSyncToText (0.0f), "1/64t");
    EXPECT_EQ (delayTimeSyncToText (13.0f), "1/4");
    // The fraction is cut off, not rounded, so 13.7 stays at index 13. Values outside 0 to 23 give
    // an empty text here, whereas getNoteDivisionIndex clamps them.
    EXPECT_EQ (delayTimeSyncToText (13.7f), "1/4");
    EXPECT_EQ (delayTimeSyncToText (23.0f), "2/1d");
    EXPECT_EQ (delayTimeSyncToText (24.0f), "");
    EXPECT_EQ (delayTimeSyncToText (-3.0f), "");

    // every shown name selects its own division again; a number selects an index
    for (int i = 0; i < 24; ++i)
        EXPECT_FLOAT_EQ (delayTimeSyncFromText (getNoteDivisionNames()[i]), (float) i);

    // A bare number is taken as an index, but a division name has to win over its leading digit:
    // "1/8d" must give 11, not 1. Spaces around the name and its case do not matter.
    EXPECT_FLOAT_EQ (delayTimeSyncFromText ("13"), 13.0f);
    EXPECT_FLOAT_EQ (delayTimeSyncFromText (" 1/8D "), 11.0f);
}

TEST (ParameterTexts, KindsOutsideTheListFallBackToTheFrameworkTexts)
{
    // The valid kinds run from 0 to 5, so -1 and 6 are the nearest values outside on either side.
    for (int kind : { -1, 6, 7, 100 })
    {
        const auto attributes = DataManager::getAttributes (kind);
        // With null functions a JUCE float parameter uses its own default conversion, so an
        // unknown kind still has a usable text.
        EXPECT_TRUE (attributes.getStringFromValueFunction() == nullptr);
        EXPECT_TRUE (attributes.getValueFromStringFunction() == nullptr);
    }

    for (int kind = 0; kind <= 5; ++kind)
    {
        const auto attributes = DataManager::getAttributes (kind);
        EXPECT_TRUE (attributes.getStringFromValueFunction() != nullptr);
        EXPECT_TRUE (attributes.getValueFromStringFunction() != nullptr);
        // The unit is already part of the text, so a label as well could make a host show it
        // twice.
        EXPECT_TRUE (attributes.getAudioProcessorParameterWithIDAttributes().getLabel().isEmpty());
        EXPECT_TRUE (attributes.getAudioProcessorParameterWithIDAttributes().getAutomatable());
    }
}

TEST (NoteDivisions, NamesAndLengths)
{
    struct Case { int index; const char* name; double wholeNotes; };

    // Each note length takes three places in a row: triplet, plain, dotted. The triplet is 2/3 and
    // the dotted note 3/2 of the plain length, so "1/4" at 13 is 0.25, "1/4t" at 12 is 1/6 and
    // "1/4d" at 14 is 3/8. Stored delay values are indices into this order, so moving an entry
    // would change what they mean.
    const Case cases[] =
    {
        { 0, "1/64t", 1.0 / 96 }, { 1, "1/64", 1.0 / 64 },  { 2, "1/64d", 3.0 / 128 },
        { 3, "1/32t", 1.0 / 48 }, { 4, "1/32", 1.0 / 32 },  { 5, "1/32d", 3.0 / 64 },
        { 6, "1/16t", 1.0 / 24 }, { 7, "1/16", 1.0 / 16 },  { 8, "1/16d", 3.0 / 32 },
        { 9, "1/8t", 1.0 / 12 },  { 10, "1/8", 1.0 / 8 },   { 11, "1/8d", 3.0 / 16 },
        { 12, "1/4t", 1.0 / 6 },  { 13, "1/4", 1.0 / 4 },   { 14, "1/4d", 3.0 / 8 },
        { 15, "1/2t", 1.0 / 3 },  { 16, "1/2", 1.0 / 2 },   { 17, "1/2d", 3.0 / 4 },
        { 18, "1/1t", 2.0 / 3 },  { 19, "1/1", 1.0 },       { 20, "1/1d", 3.0 / 2 },
        { 21, "2/1t", 4.0 / 3 },  { 22, "2/1", 2.0 },       { 23, "2/1d", 3.0 },
    };

    const auto& list = createNoteDivisionNameList();
    const auto& names = getNoteDivisionNames();

    ASSERT_EQ (list.size(), 24u);
    ASSERT_EQ (names.size(), 24);
    EXPECT_EQ (&list, &createNoteDivisionNameList());   // built once

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (list[(size_t) c.index].name, c.name);
        EXPECT_EQ (names[c.index], c.name);
        EXPECT_FLOAT_EQ (list[(size_t) c.index].lengthInWholeNotes, (float) c.wholeNotes);
        // The bar length stays 0 in this shared list; the length to use from it is the one in
        // whole notes.
        EXPECT_EQ (list[(size_t) c.index].lengthInBars, 0.0f);
    }
}

TEST (NoteDivisions, IndexOfADelayTimeSyncValueStaysInTheList)
{
    struct Case { float value; int index; };

    // Values beyond the ends are clamped, so the result can index the list directly. A value just
    // under a whole number counts as that number, which absorbs float rounding: 13.99999 gives 14,
    // but 13.998 is too far off and gives 13. NaN needs its own answer, because converting it to
    // int is undefined in C++.
    for (auto c : { Case { 0.0f, 0 }, Case { 13.7f, 13 }, Case { 23.0f, 23 }, Case { 23.9f, 23 },
                    Case { 40.0f, 23 }, Case { -2.0f, 0 },
                    Case { 13.99999f, 14 }, Case { 13.998f, 13 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (getNoteDivisionIndex (c.value), c.index);
    }
}
