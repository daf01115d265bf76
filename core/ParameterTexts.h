// The value texts of every float parameter of the instrument (host parameters and the
// internal layer, slicer, sequencer and equaliser trees), as pairs of value-to-text and
// text-to-value functions. Every text a parameter shows reads back to (the displayed
// rounding of) its value when typed: "-inf dB", "50.0% L", "1.00kHz", "250.00ms", "OFF"
// and the note-division names are understood. A bare number is read in the parameter's
// own unit (seconds, hertz, decibels; percent and pan in percent).
// The functions keep no state and are called from any thread (host threads, message thread).
#pragma once

#include <juce_core/juce_core.h>

enum class AttFuncType
{
    Number    = 0,   // 12.00
    Pan       = 1,   // "Center", 25.0% R, 50.0% L
    Decibels  = 2,   // -6.00dB, "-inf dB" below -99
    Time      = 3,   // 250.00ms below one second, else 1.50s
    Frequency = 4,   // 440.00Hz, 1.00kHz above 999 Hz
    Percent   = 5    // 60.0%
};

// Reads the leading number of a typed text: leading white space and "+" signs are skipped,
// then the initial run of "0123456789.,-" is read as a decimal number (a comma ends it);
// no number reads as 0.
float parseNumericText (const juce::String& text);

namespace ParameterTexts
{
    // Value to text of a display kind; the host's maximum length is ignored (never shortened).
    juce::String valueToText (AttFuncType kind, float value);

    // Text to value of a display kind, in the parameter's own unit (not clamped: the
    // parameter's range does that).
    float textToValue (AttFuncType kind, const juce::String& text);

    // The bit crusher's depth: the value with 2 decimals below 15.99, else "OFF" (= 16 bits).
    juce::String bitCrusherBitsToText (float value);
    float bitCrusherBitsFromText (const juce::String& text);

    // The synchronised delay time: the note-division name at the truncated value (empty
    // outside the list); a typed name selects its division, a typed number its index.
    juce::String delayTimeSyncToText (float value);
    float delayTimeSyncFromText (const juce::String& text);

    // The lowest level a decibel parameter holds; "-inf dB" reads as this.
    constexpr float minusInfinityDb = -100.0f;
}
