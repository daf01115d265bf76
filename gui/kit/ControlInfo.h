// The three texts a control hands to the info line: what it belongs to, what it does and its
// current value. Every widget of the kit owns one and fills it in getControlInfo from the
// component properties "controlInfoObject" and "controlInfoFunc" (set by its owner through
// setControlInfo) plus its own value text. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct ControlInfo
{
    juce::String object;     // shown left ("PAD", a section name)
    juce::String function;   // shown in the middle
    juce::String value;      // shown right; empty for controls without a value
};

// Sets "controlInfoObject" and "controlInfoFunc" of a control; owners call it after building it.
void setControlInfo (juce::Component& control, const juce::String& object, const juce::String& function);

// The object and function texts a control carries (empty when not set); the value stays empty.
ControlInfo readControlInfo (const juce::Component& control);
