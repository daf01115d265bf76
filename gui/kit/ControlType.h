// What a control of the editor addresses, passed to every widget of the kit when it is built.
// The learnable values equal the CC-map group numbers (midi/CcGroup.h), so a widget's type is
// also the group its MIDI-learn entry lands in. Constant data, safe on any thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ControlType
{
    enum Value : int
    {
        None = 0,
        Pad = 1,            // the active pad ("guiActivePad")
        Layer = 2,          // the active layer of the active pad
        Bus = 3,            // the active bus ("guiActiveBus": 0 master, 1..4 buses)
        MasterMixSlot = 4,
        Bus1MixSlot = 5,
        Bus2MixSlot = 6,
        Bus3MixSlot = 7,
        Bus4MixSlot = 8,
        Send1 = 9,
        Send2 = 10,
        Unique = 11,        // the host parameter whose id is the control's component name
        PadSlot = 12,       // the pad of the component property "sliderIndex" (pad mixer strips)
        LayerSlot = 13,     // the layer of the active pad of "sliderIndex" (layer mixer strips)
        Sequencer = 14,     // buttons of the pad sequence tab and the sequencer header
        Special = 16        // special actions, learnable by their action name
    };

    // True for the types that have a CC-map group: 1 to 11 and 16.
    constexpr bool hasLearnGroup (int controlType) noexcept
    {
        return (controlType >= Pad && controlType <= Unique) || controlType == Special;
    }
}

// A control offers MIDI learn exactly when its type has a learn group and it has a learn key:
// its component name (the parameter base key, or the full id or action name for Unique and
// Special).
bool isLearnable (int controlType, const juce::String& componentName) noexcept;
bool isLearnable (int controlType, const juce::Component& control);
