// Finds a parameter of a value tree state by its id without the state's own look-up, which
// compares the id character by character against a dozen others of a long common prefix: an
// instance looks up thousands of host parameters as it starts (the pads' and buses' cached
// values, the MIDI wiring, the host state's values). Every tree type gets one table from an id's
// hash to its parameter's index (sorted, a few bytes per parameter), shared by all instances of the process (their layouts are the same); a hit
// is checked against the parameter's own id, and a miss asks the state itself, so a layout that
// differs under the same type is still answered right.
// Threads: find() from any thread but the audio thread (the first look-up of a type builds its
// table under a lock).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ParameterIndex
{
public:
    // The parameter of the state with this id; nullptr when the state has none.
    static juce::RangedAudioParameter* find (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterId);
};
