// Base of every owner of indexed host parameters (pads, buses, sends, equaliser bands): holds
// the map from a parameter key constant (ParamKeys) to the owner's full parameter id.
// Threads: the map is filled and read on the message thread only; the audio thread reads
// parameters through pointers cached from it, never through the map.
#pragma once

#include <unordered_map>
#include <juce_core/juce_core.h>

// Keyed by the address of the shared key constant, not by its characters.
using ParamIdMap = std::unordered_map<const char*, juce::String>;

class IDCarrier
{
public:
    virtual ~IDCarrier() = default;

    // Fills the map (insert or overwrite) from the owner's current id scheme.
    virtual void initialiseIds() = 0;

    // The owner's id of a key; the key must be one the owner inserted.
    const juce::String& getParamId (const char* key) const
    {
        auto found = paramIdMap.find (key);
        jassert (found != paramIdMap.end());
        return found != paramIdMap.end() ? found->second : missingId();
    }

    bool hasParamId (const char* key) const { return paramIdMap.find (key) != paramIdMap.end(); }

    ParamIdMap paramIdMap;

private:
    static const juce::String& missingId()
    {
        static const juce::String empty;
        return empty;
    }
};
