// The eight step lanes of the sequencer's step-value sliders ("guiSeqEditorSlidersMode"): the
// text each shows on the info line, its bar range and default, and the reading and writing of its
// field in a step cell; plus the pad colour every sequencer view paints a row with.
// Message thread only (the edit copy of the pattern store).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "midi/PatternStore.h"

namespace SeqLanes
{
    constexpr int numLanes = 8;
    constexpr int noTempValue = -99;

    struct Lane { const char* infoText; int minimum, maximum; bool fromCentre; };

    inline const Lane& get (int lane)
    {
        static const Lane lanes[numLanes] = {
            { "Velocity (Note)", 0, 127, false },
            { "Probability (Note)", 1, 100, false },
            { "Repeats (Note)", 1, 8, false },
            { "Offset (Note Time)", -50, 50, true },
            { "Pan (Pad)", -100, 100, true },
            { "Pitch (Pad)", -12, 12, true },
            { "Cents (Pad Fine Pitch)", -50, 50, true },
            { "Cut (Pad Filter)", -50, 50, true },
        };
        return lanes[juce::jlimit (0, numLanes - 1, lane)];
    }

    // The repeats lane shows a count of notes inside the step: stored r < 0 is 1 − r notes; a
    // held note (r ≥ 0) shows as one.
    inline int repeatsCount (int storedRepeats) noexcept { return storedRepeats < 0 ? 1 - storedRepeats : 1; }

    // The value a lane shows for a cell (repeats as a count).
    inline int read (const PatternStore& store, int lane, int row, int step, int pattern)
    {
        switch (lane)
        {
            case 0:  return store.getVelocity (row, step, pattern);
            case 1:  return store.getProbability (row, step, pattern);
            case 2:  return repeatsCount (store.getRepeats (row, step, pattern));
            case 3:  return store.getOffset (row, step, pattern);
            case 4:  return store.getPan (row, step, pattern);
            case 5:  return store.getPitch (row, step, pattern);
            case 6:  return store.getCents (row, step, pattern);
            default: return store.getFilter (row, step, pattern);
        }
    }

    // Stores a lane value into a cell (a repeats count c as 1 − c).
    inline void write (PatternStore& store, int lane, int row, int step, int pattern, int value)
    {
        switch (lane)
        {
            case 0:  store.setVelocity (row, step, value, pattern); break;
            case 1:  store.setProbability (row, step, value, pattern); break;
            case 2:  store.setRepeats (row, step, 1 - value, pattern); break;
            case 3:  store.setOffset (row, step, value, pattern); break;
            case 4:  store.setPan (row, step, value, pattern); break;
            case 5:  store.setPitch (row, step, value, pattern); break;
            case 6:  store.setCents (row, step, value, pattern); break;
            default: store.setFilter (row, step, value, pattern); break;
        }
    }

    // A pad's "PadColor" text as ARGB: seven characters or fewer get "ff" in front; anything not
    // exactly eight characters then is the fallback.
    inline juce::Colour readPadColour (const juce::ValueTree& padTree, const juce::String& fallback = "00000000")
    {
        auto text = padTree.isValid() ? padTree.getProperty ("PadColor").toString() : juce::String();
        if (text.length() <= 7)
            text = "ff" + text;
        if (text.length() != 8 || ! text.containsOnly ("0123456789abcdefABCDEF"))
            text = fallback;
        return juce::Colour ((juce::uint32) text.getHexValue64());
    }

    // The page's "TempValues" tree: 64 "TempValue" children, "ID" = step, "value" = −99.
    inline juce::ValueTree makeTempValues()
    {
        juce::ValueTree tree ("TempValues");
        for (int step = 0; step < PatternStore::maxSteps; ++step)
            tree.appendChild (juce::ValueTree ("TempValue", { { "ID", step }, { "value", noTempValue } }), nullptr);
        return tree;
    }

    // Every temporary value back to "none", telling only the children that had one.
    inline void clearTempValues (juce::ValueTree& tree)
    {
        for (auto child : tree)
            if ((int) child.getProperty ("value") != noTempValue)
                child.setProperty ("value", noTempValue, nullptr);
    }
}
