// A window manager on the test's display for as long as the object lives: the one already
// running, else an openbox of its own (none when openbox is missing), and the moves a user
// makes through it. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TestWindowManager
{
public:
    TestWindowManager();
    ~TestWindowManager();

    bool isRunning() const;

    // What a user's drag of the title bar asks of the window manager: the desktop window's frame
    // to this place on the screen.
    void moveFrameAsUser (const juce::Component& desktopWindow, juce::Point<int> framePosition) const;

private:
    void* display = nullptr;
    juce::ChildProcess openbox;

    JUCE_DECLARE_NON_COPYABLE (TestWindowManager)
};
