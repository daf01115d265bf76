// The X declarations of JUCE's windowing (its display connection and lock) come with its
// module header only when asked for before the first inclusion.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "standalone/XEventQueueWake.h"

XEventQueueWake::XEventQueueWake (juce::Component& desktopWindow)
    : window (desktopWindow)
{
   #if JUCE_LINUX || JUCE_BSD
    startTimer (checkIntervalMs);
   #endif
}

XEventQueueWake::~XEventQueueWake()
{
    stopTimer();
}

void XEventQueueWake::timerCallback()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowing != nullptr ? windowing->getDisplay() : nullptr;

    if (peer == nullptr || display == nullptr)
        return;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;

    // Only what is already in the queue: this reads nothing from the socket.
    if (x->xEventsQueued (display, QueuedAlready) == 0)
        return;

    static const auto wakeAtom = x->xInternAtom (display, "RIMBALTO2_WAKE", False);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.xclient.message_type = wakeAtom;
    event.xclient.format = 32;
    x->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x->xFlush (display);
   #endif
}
