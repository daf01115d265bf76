// Keeps X events from waiting unseen in Xlib's queue. JUCE dispatches X events when the
// connection's socket has data to read; a request that waits for a reply (a repaint's check
// for its completion, a window query) reads the events that came before the reply into Xlib's
// queue and leaves them there, with nothing left on the socket to wake the message loop. An
// idle program then ignored them until some other event came: a window manager's close
// request could go unanswered for good. A short timer looks into the queue and, while events
// wait there, sends the window a message of no meaning, so the socket has data again and JUCE
// dispatches everything queued. Does nothing without an X display. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XEventQueueWake : private juce::Timer
{
public:
    // Watches while the given desktop window exists (it receives the wake-up messages).
    explicit XEventQueueWake (juce::Component& desktopWindow);
    ~XEventQueueWake() override;

    static constexpr int checkIntervalMs = 50;

private:
    void timerCallback() override;

    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWake)
};
