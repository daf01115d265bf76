// Every drag of a rendered file out of the editor (a pad's WAV, a pattern's MIDI file) to the
// host or the desktop starts here; tests install a recorder instead of starting a real drag.
// Message thread only.
#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class ExternalFileDrag
{
public:
    using Recorder = std::function<void (const juce::StringArray& files, bool canMove)>;

    // Starts an external drag of the files (JUCE's own on X11), or hands them to the recorder.
    static void start (const juce::StringArray& files, bool canMove, juce::Component* sourceComponent);

    // Tests: every drag goes to the recorder; an empty one restores real drags.
    static void setRecorderForTesting (Recorder recorder);
};
