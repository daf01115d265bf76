/*
 * Turns a pad's index or MIDI note into label text according to a preference, giving an empty
 * string for a null pad or an unlisted setting.
 */
#include "gui/sequencer/PadLabelText.h"
#include "pads/PadController.h"
#include "core/StateIds.h"

juce::String getPadLabelText (const juce::ValueTree& prefTree, const PadController* pad)
{
    if (pad == nullptr)
        return {};

    const int index = pad->getIndex();
    switch ((int) prefTree.getProperty (StateIds::ShowOnPad, 3))
    {
        case 1:
        {
            const int note = pad->getMidiNote();
            if (! juce::isPositiveAndBelow (note, 128))
                return {};
            // The preference 0..4 becomes octave 2..6; the default 2 gives 4, so note 60 reads
            // "C4".
            const int octaveForMiddleC = juce::jlimit (0, 4, (int) prefTree.getProperty (StateIds::OctaveForMiddleC, 2)) + 2;
            return juce::MidiMessage::getMidiNoteName (note, true, true, octaveForMiddleC);
        }
        case 2:  return juce::String (pad->getMidiNote());
        case 3:  return juce::String (index + 1);
        // Sixteen pads form a group: index 17 gives "B2".
        case 4:  return juce::String::charToString ((juce::juce_wchar) ('A' + juce::jlimit (0, 3, index / 16)))
                        + juce::String (index % 16 + 1);
        default: return {};
    }
}
