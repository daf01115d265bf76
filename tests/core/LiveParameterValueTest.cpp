// A parameter's value as the audio thread reads it with a fallback: the float parameter's
// value, a switch's 0 or 1, and the fallback only when no parameter is attached.
#include "core/LiveParameterValue.h"

#include <gtest/gtest.h>

TEST (LiveParameterValue, LoadOrGivesTheValueOrTheFallback)
{
    juce::AudioParameterFloat level (juce::ParameterID { "Level", 1 }, "Level", -100.0f, 12.0f, -6.5f);
    juce::AudioParameterBool on (juce::ParameterID { "On", 1 }, "On", true);
    juce::AudioParameterBool off (juce::ParameterID { "Off", 1 }, "Off", false);

    EXPECT_EQ (LiveParameterValue().loadOr (20000.0f), 20000.0f);
    EXPECT_EQ (LiveParameterValue (&level).loadOr (20000.0f), -6.5f);
    EXPECT_EQ (LiveParameterValue (&on).loadOr (0.5f), 1.0f);
    EXPECT_EQ (LiveParameterValue (&off).loadOr (0.5f), 0.0f);

    level = 3.25f;   // a host's change is heard at once
    EXPECT_EQ (LiveParameterValue (&level).loadOr (0.0f), 3.25f);
    EXPECT_EQ (LiveParameterValue (&level).loadOr (0.0f), LiveParameterValue (&level).load());
}
