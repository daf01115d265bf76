/*
 * Turns parameter values into the short texts shown to the user and reads typed texts back into
 * values. On the way in, a text is cut into a leading number and a remainder, the number is made a
 * finite float, and a reader for the display kind scales it by the unit found in the remainder. On
 * the way out, the value's size picks the unit or a fixed word. The two directions must change
 * together, or a shown text would no longer read back to its value.
 */
#include "core/ParameterTexts.h"
#include "core/NoteDivisions.h"

#include <cmath>
#include <limits>

namespace
{
    // A typed text split into its leading number and what follows it (the unit the user
    // typed or copied from the display, such as "dB", "% L", "kHz" or "ms").
    struct LeadingNumber
    {
        juce::String number;
        juce::String rest;
    };

    // " +1.5 kHz" gives "1.5" and "kHz"; "Center" gives an empty number and the whole word as the
    // rest.
    LeadingNumber splitLeadingNumber (const juce::String& text)
    {
        auto remaining = text.trimStart();

        // A plus is not among the number characters below, so one left in place would end the run
        // at once and the text would read as 0.
        while (remaining.startsWithChar ('+'))
            remaining = remaining.substring (1).trimStart();

        static const juce::String numberChars ("0123456789.,-");

        int end = 0;
        while (end < remaining.length() && numberChars.containsChar (remaining[end]))
            ++end;

        return { remaining.substring (0, end), remaining.substring (end).trim() };
    }

    float readNumber (const juce::String& run)
    {
        // Words without digits end here, which is how "Center" reads as pan 0.
        if (run.isEmpty())
            return 0.0f;

        const auto value = run.getDoubleValue();

        // A run of hundreds of digits overflows; keep it finite so ranges can clamp it.
        if (! std::isfinite (value))
            return value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();

        // A double can be finite and still too large for a float, such as a 1 followed by 40
        // zeros; casting that would be undefined.
        if (std::abs (value) > (double) std::numeric_limits<float>::max())
            return value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();

        return (float) value;
    }

    juce::String withDecimals (double value, int decimals)
    {
        return juce::String (value, decimals);
    }

    // "25.0% L" splits into "25.0" and "% L"; without the percent sign the side is "L", so the
    // result is -0.25.
    float panFromText (const juce::String& text)
    {
        const auto parts = splitLeadingNumber (text);
        const auto percent = readNumber (parts.number);
        auto side = parts.rest.trimCharactersAtStart ("%").trimStart();

        // The display writes the side after the magnitude ("50.0% L"); a bare signed number
        // keeps its sign (-25 is 25 % left).
        if (side.startsWithIgnoreCase ("L"))
            return -std::abs (percent) * 0.01f;

        // The letter outranks a typed sign: "-25 R" is 0.25, to the right.
        if (side.startsWithIgnoreCase ("R"))
            return std::abs (percent) * 0.01f;

        return percent * 0.01f;
    }

    float decibelsFromText (const juce::String& text)
    {
        auto trimmed = text.trim();

        while (trimmed.startsWithChar ('+'))
            trimmed = trimmed.substring (1).trimStart();

        // Tested before any number is read: the splitter would take only the "-" from "-inf",
        // which reads as 0 dB instead of the lowest level.
        if (trimmed.startsWithIgnoreCase ("-inf"))
            return ParameterTexts::minusInfinityDb;

        return parseNumericText (text);
    }

    float timeFromText (const juce::String& text)
    {
        const auto parts = splitLeadingNumber (text);
        const auto number = readNumber (parts.number);

        if (parts.rest.startsWithIgnoreCase ("ms"))
            return number * 0.001f;

        return number;   // "s" or no unit: seconds
    }

    float frequencyFromText (const juce::String& text)
    {
        const auto parts = splitLeadingNumber (text);
        const auto number = readNumber (parts.number);

        // The first letter is enough, in either case: "1.5k" and "1.5 kHz" both give 1500.
        if (parts.rest.startsWithIgnoreCase ("k"))
            return (float) ((double) number * 1000.0);

        return number;   // "Hz" or no unit: hertz
    }
}

float parseNumericText (const juce::String& text)
{
    return readNumber (splitLeadingNumber (text).number);
}

namespace ParameterTexts
{
    juce::String valueToText (AttFuncType kind, float value)
    {
        switch (kind)
        {
            case AttFuncType::Number:
                return withDecimals (value, 2);

            case AttFuncType::Pan:
                // Values within 0.001 of the middle, a tenth of a percent, show as "Center" and so
                // read back as exactly 0.
                if (value > 0.001f)
                    return withDecimals (value * 100.0f, 1) + "% R";
                if (value < -0.001f)
                    return withDecimals (std::abs (value * 100.0f), 1) + "% L";
                return "Center";

            case AttFuncType::Decibels:
                // -99.5 already shows as "-inf dB" and reads back as -100.
                if (value < -99.0f)
                    return "-inf dB";
                return withDecimals (value, 2) + "dB";

            case AttFuncType::Time:
                if (value < 1.0f)
                    return withDecimals (value * 1000.0f, 2) + "ms";
                return withDecimals (value, 2) + "s";

            case AttFuncType::Frequency:
                // The switch comes just below 1000, so 999.5 shows as "1.00kHz" rather than
                // "999.50Hz".
                if (value > 999.0f)
                    return withDecimals ((double) value * 0.001, 2) + "kHz";
                return withDecimals (value, 2) + "Hz";

            case AttFuncType::Percent:
                return withDecimals (value * 100.0f, 1) + "%";
        }

        // Reached only by a kind outside the enum's named values, since each case above returns.
        return withDecimals (value, 2);
    }

    float textToValue (AttFuncType kind, const juce::String& text)
    {
        switch (kind)
        {
            case AttFuncType::Number:    return parseNumericText (text);
            case AttFuncType::Pan:       return panFromText (text);
            case AttFuncType::Decibels:  return decibelsFromText (text);
            case AttFuncType::Time:      return timeFromText (text);
            case AttFuncType::Frequency: return frequencyFromText (text);
            // The sign is optional, as the remainder is ignored: "60%" and "60" both give 0.6.
            case AttFuncType::Percent:   return parseNumericText (text) * 0.01f;
        }

        return parseNumericText (text);
    }

    juce::String bitCrusherBitsToText (float value)
    {
        // The limit sits just under 16, so 15.995 shows as "OFF" and not as a rounded "16.00".
        if (value < 15.99f)
            return withDecimals (value, 2);

        return "OFF";
    }

    float bitCrusherBitsFromText (const juce::String& text)
    {
        if (text.trim().startsWithIgnoreCase ("OFF"))
            return 16.0f;

        return parseNumericText (text);
    }

    juce::String delayTimeSyncToText (float value)
    {
        const auto& names = getNoteDivisionNames();

        // The lower bound is -1 because truncation takes -0.5 to index 0; NaN and infinity have no
        // index at all.
        if (! std::isfinite (value) || value <= -1.0f || value >= (float) names.size())
            return {};

        return names[getNoteDivisionIndex (value)];
    }

    float delayTimeSyncFromText (const juce::String& text)
    {
        const auto trimmed = text.trim();
        // Names are tried first, ignoring case, because one that begins with a digit would
        // otherwise be taken for an index.
        const auto index = getNoteDivisionNames().indexOf (trimmed, true);

        if (index >= 0)
            return (float) index;

        return trimmed.getFloatValue();
    }
}
