/*
 * Builds and runs the learn section of a control's menu. addItems() asks the manager for the
 * controller, and handleChoice() later maps the chosen id to a learn or remove call with the same
 * key and type.
 */
#include "gui/kit/MidiLearnMenu.h"
#include "midi/MidiManager.h"

namespace MidiLearnMenu
{
juce::String headerText (int cc)
{
    return "MIDI CC: " + (juce::isPositiveAndBelow (cc, 128) ? juce::String (cc) : juce::String ("--"));
}

void addItems (juce::PopupMenu& menu, const MidiManager& midiManager, const juce::String& key, int controlType)
{
    const int cc = midiManager.getCcForParameter (key, controlType);
    menu.addItem (ccHeaderItemId, headerText (cc), false);
    menu.addItem (learnItemId, "Learn");
    // Controller 0 counts as assigned and gets "Clear"; -1 does not.
    if (juce::isPositiveAndBelow (cc, 128))
        menu.addItem (clearItemId, "Clear");
}

bool handleChoice (int itemId, MidiManager& midiManager, const juce::String& key, int controlType)
{
    if (itemId == learnItemId)
    {
        midiManager.startCcLearn (key, controlType);
        return true;
    }

    if (itemId == clearItemId)
    {
        midiManager.removeCcAssignment (key, controlType);
        return true;
    }

    return false;
}
}
