// The short label of a pad that the pad grid, its menu and the sequencer rows show, chosen by the
// preference "ShowOnPad": the note name, the note number, the pad number, or group and number.
// Message thread only.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PadController;

juce::String getPadLabelText (const juce::ValueTree& prefTree, const PadController* pad);
