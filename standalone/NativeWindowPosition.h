// Where the system shows a desktop window's content right now, asked of the X server itself:
// JUCE's own record of a new window's position can miss the window manager's last move while
// it frames the window. Null when the window has no native handle or there is no X server
// (and on other systems, whose window positions JUCE always knows). Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

std::optional<juce::Point<int>> getNativeWindowPosition (const juce::Component& desktopWindow);
