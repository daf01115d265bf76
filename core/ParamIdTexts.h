// The texts of indexed host-parameter ids ("Volume12", "EqFreq3", "PanBus2"): made once per
// process and shared by every instance, which copies them (a juce::String copy only counts a
// reference). An instance starts with thousands of such ids; building each from its key and
// suffix again was a good part of the cost of making an instance.
// Threads: any thread but the audio thread (the first request of a key and suffix makes its
// text under a lock). Returned references stay valid for the life of the process.
#pragma once

#include <juce_core/juce_core.h>

#include "pads/IDCarrier.h"

class ParamIdTexts
{
public:
    // key + suffix. The key must be one of the shared constants of ParamKeys (it is told apart
    // by its address).
    static const juce::String& idOf (const char* key, const juce::String& suffix);

    // The map from each of the keys to key + suffix, as an owner's IDCarrier holds it: copy it.
    // The keys must be one of the shared key lists of ParamKeys.
    template <size_t N>
    static const ParamIdMap& mapOf (const char* const (&keys)[N], const juce::String& suffix)
    {
        return mapOf (keys, N, suffix);
    }

    static const ParamIdMap& mapOf (const char* const* keys, size_t numKeys, const juce::String& suffix);
};
