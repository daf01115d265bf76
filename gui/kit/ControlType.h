// What a control of the editor addresses, passed to every widget of the kit when it is built.
// The learnable values equal the CC-map group numbers (midi/CcGroup.h), so a widget's type is
// also the group its MIDI-learn entry lands in. Constant data, safe on any thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "midi/CcGroup.h"

namespace ControlType
{
    // The learnable types are the CC-map groups themselves.
    enum Value : int
    {
        None = 0,
        Pad = (int) CcGroup::Pad,                       // the active pad ("guiActivePad")
        Layer = (int) CcGroup::Layer,                   // the active layer of the active pad
        Bus = (int) CcGroup::Bus,                       // the active bus ("guiActiveBus": 0 master, 1..4 buses)
        MasterMixSlot = (int) CcGroup::MasterMixSlot,
        Bus1MixSlot = (int) CcGroup::Bus1MixSlot,
        Bus2MixSlot = (int) CcGroup::Bus2MixSlot,
        Bus3MixSlot = (int) CcGroup::Bus3MixSlot,
        Bus4MixSlot = (int) CcGroup::Bus4MixSlot,
        Send1 = (int) CcGroup::Send1,
        Send2 = (int) CcGroup::Send2,
        Unique = (int) CcGroup::Unique,                 // the host parameter whose id is the control's component name
        PadSlot = 12,                                   // the pad of the component property "sliderIndex" (pad mixer strips)
        LayerSlot = 13,                                 // the layer of the active pad of "sliderIndex" (layer mixer strips)
        Sequencer = 14,                                 // buttons of the pad sequence tab and the sequencer header
        Special = (int) CcGroup::Special                // special actions, learnable by their action name
    };

    // True for the types that have a CC-map group: 1 to 11 and 16.
    inline bool hasLearnGroup (int controlType) noexcept      { return CcGroups::isGroup (controlType); }
}

// A control offers MIDI learn exactly when its type has a learn group and it has a learn key:
// its component name (the parameter base key, or the full id or action name for Unique and
// Special).
bool isLearnable (int controlType, const juce::String& componentName) noexcept;
bool isLearnable (int controlType, const juce::Component& control);
