// The MIDI-learn section that every learnable control puts into its right-click menu: the
// assigned controller ("MIDI CC: 7" or "MIDI CC: --", disabled), "Learn" and, when a controller is
// assigned, "Clear". Buttons and sliders build it into their own menus and hand the chosen id back
// here. Message thread only; the MIDI manager hands learning and removal to the audio thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiManager;

namespace MidiLearnMenu
{
    enum ItemIds
    {
        ccHeaderItemId = 1,
        learnItemId = 2,
        clearItemId = 3
    };

    // The header text for a controller number: "MIDI CC: 7", or "MIDI CC: --" outside 0..127.
    juce::String headerText (int cc);

    // Adds the three items for the control's learn key and group (its ControlType).
    void addItems (juce::PopupMenu& menu, const MidiManager& midiManager, const juce::String& key, int controlType);

    // Runs "Learn" or "Clear"; false (nothing done) for any other id.
    bool handleChoice (int itemId, MidiManager& midiManager, const juce::String& key, int controlType);
}
