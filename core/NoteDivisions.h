// The 24 tempo divisions of the synchronised delay, "1/64t" to "2/1d": the base lengths
// 1/64 to 2 whole notes in ascending order, each as triplet (x 2/3), straight and dotted
// (x 3/2). The index into the list is the "DelayTimeSync" value as getNoteDivisionIndex reads it.
// Both lists are built once on first use (thread-safe static initialisation) and never
// change, so any thread (audio included, after the first call) may read them without locks.
#pragma once

#include <juce_core/juce_core.h>
#include <vector>

struct NoteDivision
{
    juce::String name;
    float lengthInBars = 0.0f;        // unused by every entry, kept for the record's shape
    float lengthInWholeNotes = 0.0f;
};

// [any] The 24 divisions in list order.
const std::vector<NoteDivision>& createNoteDivisionNameList();

// [any] The 24 names in list order ("1/64t" ... "2/1d").
const juce::StringArray& getNoteDivisionNames();

// [any] Index of the division a "DelayTimeSync" value selects: truncated toward zero after a
// 0.001 allowance (a whole index that passed through the normalised form, 13.99999, still
// selects 14), kept inside the list so a value from automation or a file never indexes past it.
// The delay's time and the parameter's text both use it.
int getNoteDivisionIndex (float delayTimeSyncValue) noexcept;
