// What the benchmarks that put the editor in a window share: the window-manager atoms a bare X
// server lacks (made before JUCE first opens the display) and JUCE's shut-down list made
// early enough to outlive the static JUCE initialiser. Message thread only.
#pragma once

#include <juce_events/juce_events.h>

void* createWindowManagerAtoms();   // tests/support/WindowManagerAtoms.cpp

namespace BenchWindow
{
// JUCE's list of objects deleted at shutdown is a static made on first use; made before the
// initialiser below, it outlives it, so shutting JUCE down at exit never walks a list that
// is already gone.
inline bool makeShutdownListFirst()
{
    struct First final : juce::DeletedAtShutdown {};
    delete new First();
    return true;
}

// Null without an X display.
inline void* windowManagerAtoms()
{
    static void* const atoms = createWindowManagerAtoms();
    return atoms;
}
} // namespace BenchWindow
